// lunaferctl's composition root: picks the HID system, the clock and the console, then runs the
// command.
#include <cstdlib>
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
#include "cli/replay_clock.h"
#include "hid/dongle_exchange.h"
#include "hid/record/recording_hid.h"
#include "hid/record/replay_session.h"
#include "hid/sim/simulated_machine.h"
#include "lunafer_version.h"
#include "text/shown_argument.h"

using namespace lunafer;
using namespace lunafer::cli;

int main(int argc, char** argv) {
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
    std::unique_ptr<record::ReplaySession> replay;
    if (options.replayFile) {
        auto loaded = record::ReplaySession::Load(*options.replayFile, options.replaySpeed);
        if (auto* error = std::get_if<record::ReadError>(&loaded)) {
            console.Err("lunaferctl: Cannot replay " + ShownArgument(*options.replayFile) +
                        (error->line > 0 ? ", line " + std::to_string(error->line) : std::string()) + ": " +
                        error->message + ".\n");
            return ToInt(ExitCode::Usage);
        }
        replay = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
        // The command departs from the recording: stop here, as the recording cannot answer it.
        replay->SetDepartureHandler([&console, &options](const record::ReadError& departure) {
            console.Err("lunaferctl: The command departs from the recording " + ShownArgument(*options.replayFile) +
                        " at line " + std::to_string(departure.line) + ": " + departure.message + "\n");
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
    std::unique_ptr<record::RecordingWriter> writer;
    std::unique_ptr<HidSystem> recording;
    if (options.recordFile) {
        auto created = record::RecordingWriter::Create(
            *options.recordFile,
            {record::RECORDING_FORMAT_VERSION, "lunaferctl", LUNAFER_VERSION, record::ThisPlatform()});
        if (auto* error = std::get_if<std::string>(&created)) {
            console.Err("lunaferctl: " + ShownArgument(*error) + "\n");  // it names the file
            return ToInt(ExitCode::Usage);
        }
        writer = std::move(std::get<std::unique_ptr<record::RecordingWriter>>(created));
        recording = std::make_unique<record::RecordingHidSystem>(*hid, *writer, WANTED_VID, WANTED_PID);
    }
    InstallInterruptHandler();
    SystemClock systemClock;
    std::unique_ptr<ReplayClock> replayClock;
    if (replay) {
        replayClock = std::make_unique<ReplayClock>(*replay, systemClock, replay->speed());
    }
    Clock& clock = replayClock ? static_cast<Clock&>(*replayClock) : systemClock;
    Context context{recording ? *recording : *hid, clock, console, advice, PlatformDeviceTextRule()};
    const int code = RunCommand(options, context);
    if (const std::optional<std::string> notice = writer ? writer->ExitNotice() : std::nullopt) {
        console.Err("lunaferctl: " + ShownArgument(*notice) + "\n");
    }
    return code;
}
