// lunaferctl's composition root: options -> plan -> host -> HID stack -> command (or station).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/cli/lunaferctl_host.h"
#include "app/cli/run_report.h"
#include "app/cli/run_station.h"
#include "cli/options.h"
#include "cli/platform/device_text_rule.h"
#include "cli/platform/stdio_console.h"
#include "cli/platform/system_clock.h"
#include "cli/platform/terminal.h"
#include "cli/replay_clock.h"
#include "cli/run_command.h"
#include "cli/withheld_console.h"
#include "diag/stderr_sink.h"
#include "stack/hid_stack.h"

using namespace lunafer;
using namespace lunafer::cli;

namespace {

int RunLunaferctl(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    StdioConsole console;
    const std::variant<Options, UsageError> parsed = ParseArguments(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        console.Err("lunaferctl: " + error->message + "\n");
        return ToInt(ExitCode::Usage);
    }
    const Options& options = std::get<Options>(parsed);
    // Warnings always, and with --verbose every layer's debug lines, on standard error only.
    static diag::StderrSink sink(options.verbose);
    diag::InstallSink(&sink);

    if (options.command == Command::Help || options.command == Command::Version) {
        console.Out(options.command == Command::Help ? HelpText() : VersionText());
        return ToInt(ExitCode::Ok);
    }

    if (options.command == Command::Report) {
        return RunReportCommand(options, console);
    }
    if (options.command == Command::Station) {
        InstallInterruptHandler();
        return RunStationCommand(options, console);
    }

    SystemClock systemClock;
    LunaferctlHost host(options, systemClock);
    auto built = stack::HidStack::Build(PlanOf(options), host);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        return SayFailure(console, *failure);
    }
    stack::HidStack& hid = *std::get<std::unique_ptr<stack::HidStack>>(built);
    InstallInterruptHandler();
    std::unique_ptr<ReplayClock> replayClock;
    if (hid.replay() != nullptr) {
        replayClock = std::make_unique<ReplayClock>(*hid.replay(), systemClock, hid.replaySpeed());
    }
    Clock& clock = replayClock ? static_cast<Clock&>(*replayClock) : systemClock;
    WithheldConsole shown(console, [&hid] { return hid.departed(); });
    Context context{hid.hid(), clock, shown, PlatformDeviceTextRule()};
    const int code = RunCommand(options, context);
    if (const std::optional<std::string> departure = hid.End()) {
        console.Err("lunaferctl: " + *departure + "\n");
        return ToInt(ExitCode::Usage);
    }
    return code;
}

// Output that a stream could not take is said on standard error (should it take it), and the
// run did not succeed: a script or a service manager sees it by the exit code.
int SayLostOutput(int code) {
    bool lostAny = false;
    for (const auto& [stream, name] : {std::pair{Stream::Out, "standard output"}, {Stream::Err, "standard error"}}) {
        if (const std::optional<LostText> lost = TextNotWritten(stream)) {
            lostAny = true;
            const std::string lines = lost->lines == 1 ? "1 line was" : std::to_string(lost->lines) + " lines were";
            WriteText(Stream::Err, "lunaferctl: Could not write to " + std::string(name) + ": " + lost->why + "; " +
                                       lines + " left out of it.\n");
        }
    }
    return lostAny && code == ToInt(ExitCode::Ok) ? ToInt(ExitCode::DeviceError) : code;
}

}  // namespace

int main(int argc, char** argv) {
    return SayLostOutput(RunLunaferctl(argc, argv));
}
