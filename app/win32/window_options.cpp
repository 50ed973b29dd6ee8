#include "app/win32/window_options.h"

#include <charconv>

#include "text/shown_argument.h"

namespace lunafer::win32 {
namespace {

constexpr const wchar_t* USAGE =
    L"\n\nUsage: Lunafer.exe [--record FILE | --replay FILE [--replay-speed N]]\n"
    L"  --record FILE     write the dongle's side of the session to FILE (for a bug report)\n"
    L"  --replay FILE     play a recording back instead of using a dongle\n"
    L"  --replay-speed N  1 waits as recorded (default), 2 twice as fast, 0 not at all";

std::optional<double> ParseSpeed(const std::wstring& text) {
    std::string ascii;
    for (const wchar_t c : text) {
        if (c > 0x7f) {
            return std::nullopt;
        }
        ascii += static_cast<char>(c);
    }
    double speed = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), speed);
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size() || !(speed >= 0) || speed > 1000) {
        return std::nullopt;
    }
    return speed;
}

}  // namespace

WindowOptions ParseWindowOptions(std::span<const std::wstring> arguments) {
    WindowOptions options;
    bool speedGiven = false;
    const auto fail = [&options](std::wstring message) {
        options.error = std::move(message) + USAGE;
        return options;
    };
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::wstring name = arguments[at];
        std::optional<std::wstring> value;
        if (const std::size_t eq = name.find(L'='); eq != std::wstring::npos && name.starts_with(L"--")) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name != L"--record" && name != L"--replay" && name != L"--replay-speed") {
            return fail(L"Unknown argument '" + ShownArgument(name) + L"'.");
        }
        if (!value) {
            if (at + 1 >= arguments.size()) {
                return fail(name + L" needs a value.");
            }
            value = arguments[++at];
        }
        if (name == L"--replay-speed") {
            const std::optional<double> speed = ParseSpeed(*value);
            if (!speed) {
                return fail(L"--replay-speed takes a factor from 0 (no waits) to 1000, not '" + ShownArgument(*value) +
                            L"'.");
            }
            options.replaySpeed = *speed;
            speedGiven = true;
        } else if (value->empty()) {
            return fail(name + L" needs a file name.");
        } else {
            (name == L"--record" ? options.recordFile : options.replayFile) = *value;
        }
    }
    if (options.recordFile && options.replayFile) {
        return fail(L"--replay plays a recording back on its own: it takes no --record.");
    }
    if (speedGiven && !options.replayFile) {
        return fail(L"--replay-speed needs --replay.");
    }
    return options;
}

}  // namespace lunafer::win32
