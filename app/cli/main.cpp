// lunaferctl's composition root: picks the HID system, the clock and the console, then runs the
// command.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/cli/device_text_rule.h"
#include "app/cli/platform_hid.h"
#include "app/cli/run_report.h"
#include "app/cli/run_station.h"
#include "app/cli/stdio_console.h"
#include "app/cli/system_clock.h"
#include "app/cli/terminal.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/replay_clock.h"
#include "diag/stderr_sink.h"
#include "hid/dongle_exchange.h"
#include "hid/logging_hid_system.h"
#include "hid/record/record_replay.h"
#include "hid/sim/simulated_machine.h"
#include "lunafer_version.h"
#include "text/shown_text.h"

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
    std::unique_ptr<record::ReplaySession> replay;  // outlives the HID system over it
    std::unique_ptr<HidSystem> hid;
    AccessAdvice advice;
    if (options.replayFile) {
        const std::string shownFile = ShownArgument(*options.replayFile);
        auto loaded = record::LoadReplay(*options.replayFile, shownFile, options.replaySpeed);
        if (const auto* error = std::get_if<std::string>(&loaded)) {
            console.Err("lunaferctl: " + *error + "\n");
            return ToInt(ExitCode::Usage);
        }
        replay = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
        // A recorded wait ends early on Ctrl+C or SIGTERM, as the command's own sleeps do.
        replay->SetSleeper([&systemClock](std::int64_t us) { systemClock.SleepUs(us); });
        // The command departs from the recording: stop here, as the recording cannot answer it.
        replay->SetDepartureHandler([&console, shownFile](const record::ReadError& departure) {
            console.Err("lunaferctl: " + record::DepartureText("command", shownFile, departure) + "\n");
            std::exit(ToInt(ExitCode::Usage));
        });
        hid = std::make_unique<record::ReplayHidSystem>(*replay);
    } else if (options.simulate) {
        hid = std::make_unique<sim::SimulatedMachine>(options.sim);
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
    LoggingHidSystem logged(*hid);
    std::unique_ptr<record::Recording> recording;
    if (options.recordFile) {
        auto started = record::Recording::Start(*options.recordFile, record::ProgramHeader("lunaferctl"), logged);
        if (const auto* error = std::get_if<std::string>(&started)) {
            console.Err("lunaferctl: " + ShownArgument(*error) + "\n");  // it names the file
            return ToInt(ExitCode::Usage);
        }
        recording = std::move(std::get<std::unique_ptr<record::Recording>>(started));
    }
    InstallInterruptHandler();
    std::unique_ptr<ReplayClock> replayClock;
    if (replay) {
        replayClock = std::make_unique<ReplayClock>(*replay, systemClock, replay->speed());
    }
    Clock& clock = replayClock ? static_cast<Clock&>(*replayClock) : systemClock;
    Context context{recording ? recording->hid() : logged, clock, console, advice, PlatformDeviceTextRule()};
    const int code = RunCommand(options, context);
    if (const std::optional<std::string> notice = recording ? recording->ExitNotice() : std::nullopt) {
        console.Err("lunaferctl: " + ShownArgument(*notice) + "\n");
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
