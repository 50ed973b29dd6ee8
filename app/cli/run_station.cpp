#include "app/cli/run_station.h"

#include <chrono>
#include <memory>
#include <variant>

#include "app/cli/lunaferctl_host.h"
#include "app/cli/machine.h"
#include "cli/platform/device_text_rule.h"
#include "cli/platform/open_log_file.h"
#include "cli/platform/system_clock.h"
#include "cli/platform/terminal.h"
#include "cli/station/rescan_every_second.h"
#include "cli/station/simulated_arrivals.h"
#include "cli/station/station.h"
#include "cli/station/station_board.h"
#include "cli/station/station_recording.h"
#include "cli/station/station_replay.h"
#include "cli/withheld_output.h"
#include "stack/hid_stack.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

std::int64_t UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The machine's hot-plug events for the station: the virtual arrivals with --simulate; else the
// platform's, or a look every second where it has none.
std::unique_ptr<DeviceEvents> StationEvents(LunaferctlHost& host, stack::HidStack& hid, Clock& clock) {
    if (sim::SimulatedMachine* machine = host.machine()) {
        return std::make_unique<SimulatedArrivals>(*machine, clock, hid.lock());
    }
    std::unique_ptr<DeviceEvents> events = MakeMachineEvents();
    if (events && events->Watch(DeviceInterfaceClass::HidInterface) && events->Watch(DeviceInterfaceClass::UsbDevice)) {
        return events;
    }
    return std::make_unique<RescanEverySecond>();
}

// The station on the machine's (or the virtual) dongles, one thread per dongle; with --record,
// every dongle's conversation goes to the recording, each turn as a conversation of its own, and
// the station's device events and Ctrl+C as it takes them in.
int LiveStation(const Options& options, Console& console, LogFile* log, stack::HidStack& hid, LunaferctlHost& host,
                Clock& real) {
    const std::unique_ptr<DeviceEvents> machineEvents = StationEvents(host, hid, real);
    std::unique_ptr<RecordingStationEvents> recordedEvents;
    std::unique_ptr<RecordingClock> recordedClock;
    if (record::RecordingWriter* recorder = hid.recorder()) {
        recordedEvents = std::make_unique<RecordingStationEvents>(*machineEvents, *recorder);
        recordedClock = std::make_unique<RecordingClock>(real, *recorder);
    }
    DeviceEvents& events = recordedEvents ? static_cast<DeviceEvents&>(*recordedEvents) : *machineEvents;
    Clock& clock = recordedClock ? static_cast<Clock&>(*recordedClock) : real;
    int code = 0;
    {
        ThreadedRunner runner(clock);  // destroyed first: no thread outlives what it uses
        StationSetup setup{hid.hid(), clock, console, events, runner, log, UnixMs, {}, PlatformDeviceTextRule()};
        setup.sessionHid = [&hid](std::uint32_t turn) { return hid.TurnHid(turn); };
        code = RunStation(options, setup);
    }
    hid.End();
    return code;
}

// The station on a recording of it: its own conversation and each dongle's turn played back on
// the recording's clock, the turns stepped one after another on this thread.
int ReplayedStation(const Options& options, Console& console, LogFile* log, stack::HidStack& hid, Clock& real) {
    record::ReplaySession& session = *hid.replay();
    ReplayStationTime time(session, real, hid.replaySpeed());
    InlineRunner runner(time,
                        [&session](const DongleSession& turn) { return session.NextCallUs(turn.number()) / 1000; });
    const auto departed = [&hid] { return hid.departed(); };
    WithheldConsole shown(console, departed);
    std::unique_ptr<WithheldLog> logged = log != nullptr ? std::make_unique<WithheldLog>(*log, departed) : nullptr;
    StationSetup setup{hid.hid(), time, shown, time, runner, logged.get(), UnixMs, {}, PlatformDeviceTextRule()};
    setup.sessionHid = [&hid](std::uint32_t turn) { return hid.TurnHid(turn); };
    const int code = RunStation(options, setup);
    // A departure, or the station ended by itself while the recording holds more: it went another way.
    if (const std::optional<std::string> departure = hid.End(code != ToInt(ExitCode::Ok) || real.Interrupted())) {
        console.Err("lunaferctl: " + *departure + "\n");
        return ToInt(ExitCode::Usage);
    }
    return code;
}

}  // namespace

int RunStationCommand(const Options& options, Console& console) {
    std::unique_ptr<LogFile> log;
    if (options.logPath) {
        auto opened = OpenLogFile(*options.logPath);
        if (std::holds_alternative<std::string>(opened) && InterruptRequested()) {
            // Ctrl+C or SIGTERM while the open waited (a FIFO nobody reads): the station ends as
            // it always does on them.
            console.Err("lunaferctl: Stopped while the log " + ShownArgument(*options.logPath) +
                        " was being opened; the station did not start.\n");
            console.Out(options.json ? SummaryJson({}, 0).str() + "\n" : SummaryText({}, 0));
            return ToInt(ExitCode::Ok);
        }
        if (const auto* error = std::get_if<std::string>(&opened)) {
            console.Err("lunaferctl: Cannot open the log " + ShownArgument(*options.logPath) + ": " + *error +
                        ". Give a --log file that may be written, then start the station again.\n");
            return ToInt(ExitCode::LogFailed);
        }
        OpenedLog& openedLog = std::get<OpenedLog>(opened);
        log = std::move(openedLog.file);
        if (openedLog.unendedLineKeptIn) {
            console.Err(UnendedLineNotice(*options.logPath, *openedLog.unendedLineKeptIn));
        }
    }
    SystemClock clock;
    LunaferctlHost host(options, clock);
    auto built = stack::HidStack::Build(PlanOf(options), host);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        return SayFailure(console, *failure);
    }
    stack::HidStack& hid = *std::get<std::unique_ptr<stack::HidStack>>(built);
    if (hid.replay() != nullptr) {
        return ReplayedStation(options, console, log.get(), hid, clock);
    }
    return LiveStation(options, console, log.get(), hid, host, clock);
}

}  // namespace lunafer::cli
