// lunaferctl's composition root: picks the HID system, the clock and the console, then runs the
// command.
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cli/device_text_rule.h"
#include "app/cli/platform_hid.h"
#include "app/cli/run_station.h"
#include "app/cli/stdio_console.h"
#include "app/cli/system_clock.h"
#include "app/cli/terminal.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/simulated_machine.h"

using namespace lunafer;
using namespace lunafer::cli;

int main(int argc, char** argv) {
    SetDeviceTextRule(PlatformDeviceTextRule());
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    StdioConsole console;
    const std::variant<Options, UsageError> parsed = ParseArguments(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        console.Err("lunaferctl: " + error->message + "\n");
        return ToInt(ExitCode::Usage);
    }
    const Options& options = std::get<Options>(parsed);

    if (options.command == Command::Help || options.command == Command::Version) {
        console.Out(options.command == Command::Help ? HelpText() : VersionText());
        return ToInt(ExitCode::Ok);
    }

    if (options.command == Command::Station) {
        InstallInterruptHandler();
        return RunStationCommand(options, console);
    }

    std::unique_ptr<HidSystem> hid;
    AccessAdvice advice;
    if (options.simulate) {
        hid = std::make_unique<SimulatedMachine>(options.sim);
    } else {
        hid = MakePlatformHidSystem();
        advice = PlatformAccessAdvice();
    }
    if (!hid) {
        console.Err(
            "lunaferctl: No device access on this platform build: it was built without a HID adapter. "
            "Use --simulate to try the virtual dongle.\n");
        return ToInt(ExitCode::DeviceError);
    }
    InstallInterruptHandler();
    SystemClock clock;
    Context context{*hid, clock, console, advice};
    return RunCommand(options, context);
}
