// lunaferctl's argument parser on any argument list: no crash, a usage error that points to the
// help and shows the arguments it names escaped, and options that stay within what the commands
// rely on.
#include <variant>
#include <vector>

#include "cli/options.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_check.h"
#include "text/device_text.h"

using namespace lunafer;

namespace {

// The arguments, separated by zero bytes as a program receives them.
std::vector<std::string_view> Split(std::string_view all) {
    std::vector<std::string_view> arguments;
    if (all.empty()) {
        return arguments;
    }
    for (std::size_t start = 0;;) {
        const std::size_t end = all.find('\0', start);
        arguments.push_back(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return arguments;
        }
        start = end + 1;
    }
}

bool IsDefault(const cli::SimulationOptions& sim) {
    const cli::SimulationOptions plain;
    return sim.firmware == plain.firmware && sim.pairing == plain.pairing && sim.dongles == plain.dongles &&
           sim.unplugAfterPolls == plain.unplugAfterPolls && sim.silent == plain.silent &&
           sim.openError == plain.openError;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> arguments = Split({reinterpret_cast<const char*>(data), size});
    const auto parsed = cli::ParseArguments(arguments);
    if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
        fuzz::Check(error->message.ends_with("\nTry 'lunaferctl --help'."));
        // The arguments it names are escaped: nothing in it steers or reorders the terminal.
        fuzz::Check(fuzz::IsUtf8(error->message));
        for (const char32_t c : DecodeDeviceText(error->message)) {
            fuzz::Check(c == '\n' || !fuzz::IsUnshown(c));
        }
        return 0;
    }
    const cli::Options& options = std::get<cli::Options>(parsed);
    fuzz::Check(options.pairTimeoutS >= 1 && options.pairTimeoutS <= cli::MAX_PAIR_TIMEOUT_S);
    fuzz::Check(options.sim.dongles >= 0 && options.sim.dongles <= cli::MAX_SIM_DONGLES);
    fuzz::Check(!options.sim.unplugAfterPolls || *options.sim.unplugAfterPolls >= 0);
    fuzz::Check(!options.device || !options.device->empty());
    if (options.command != cli::Command::Help && options.command != cli::Command::Version) {
        // A simulation option never takes effect on the real machine, nor a time-out outside pair.
        fuzz::Check(options.simulate || IsDefault(options.sim));
        fuzz::Check(options.command == cli::Command::Pair || options.command == cli::Command::Station ||
                    options.pairTimeoutS == cli::DEFAULT_PAIR_TIMEOUT_S);
    }
    return 0;
}
