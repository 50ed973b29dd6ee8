#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/clock.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/run_command.h"
#include "hid/sim/virtual_hid_system.h"
#include "tests/support/old_firmware.h"

namespace lunafer::cli::fixture {

using testing::OldFirmware;

// The lines of `text`, each without its line end; an unended last line is left out.
inline std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        lines.emplace_back(text.substr(start, end - start));
    }
    return lines;
}

// Time that passes only when the command sleeps; `onSleep` runs after each sleep with its number.
class FakeClock final : public Clock {
public:
    std::int64_t NowMs() override { return now; }
    bool Sleep(int ms) override {
        now += ms;
        ++sleeps;
        if (onSleep) {
            onSleep(sleeps);
        }
        return !interrupted;
    }
    bool Interrupted() override { return interrupted; }

    std::int64_t now = 0;
    int sleeps = 0;
    bool interrupted = false;
    std::function<void(int)> onSleep;
};

class FakeConsole final : public Console {
public:
    void Out(std::string_view text) override { out += text; }
    void Err(std::string_view text) override { err += text; }
    bool IsTerminal() const override { return terminal; }

    std::string out;
    std::string err;
    bool terminal = false;
};

// A machine with virtual dongles, and a way to run one command line against it.
struct CliFixture {
    sim::VirtualHidSystem hid;
    FakeClock clock;
    FakeConsole console;

    // Runs against `hid`, or against `system` when one is given.
    int Cli(std::vector<std::string_view> arguments, HidSystem* system = nullptr) {
        const auto parsed = ParseArguments(arguments);
        const Options& options = std::get<Options>(parsed);
        Context context{system != nullptr ? *system : hid, clock, console};
        return RunCommand(options, context);
    }

    std::vector<std::string> OutLines() const { return SplitLines(console.out); }
};

}  // namespace lunafer::cli::fixture
