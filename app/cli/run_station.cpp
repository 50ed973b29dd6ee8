#include "app/cli/run_station.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <variant>

#include "app/cli/device_text_rule.h"
#include "app/cli/platform_device_events.h"
#include "app/cli/platform_hid.h"
#include "app/cli/platform_log_file.h"
#include "app/cli/system_clock.h"
#include "cli/station/station.h"
#include "cli/station/station_recording.h"
#include "cli/station/station_replay.h"
#include "hid/dongle_exchange.h"
#include "hid/record/recording_hid.h"
#include "hid/record/replay_session.h"
#include "hid/serialized_hid_system.h"
#include "hid/sim/simulated_arrivals.h"
#include "hid/sim/simulated_machine.h"
#include "lunafer_version.h"
#include "text/shown_argument.h"

namespace lunafer::cli {
namespace {

std::int64_t UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The station on the machine's (or the virtual) dongles, one thread per dongle; with a writer,
// every dongle's conversation goes to the recording, each turn as a conversation of its own.
int LiveStation(const Options& options, Console& console, LogFile* log, HidSystem& hid, DeviceEventSource& events,
                Clock& clock, record::RecordingWriter* writer) {
    if (writer == nullptr) {
        ThreadedRunner runner(clock);  // destroyed first: no thread outlives what it uses
        StationSetup setup{hid, clock, console, events, runner, log, UnixMs, {}, PlatformDeviceTextRule()};
        return RunStation(options, setup);
    }
    record::RecordingHidSystem listings(hid, *writer, WANTED_VID, WANTED_PID);
    RecordingDeviceEventSource recordedEvents(events, *writer);
    RecordingClock recordedClock(clock, *writer);
    int code = 0;
    {
        ThreadedRunner runner(recordedClock);
        StationSetup setup{listings, recordedClock, console, recordedEvents,          runner,
                           log,      UnixMs,        {},      PlatformDeviceTextRule()};
        setup.sessionHid = [&hid, writer](std::uint32_t session) {
            return std::make_shared<record::RecordingHidSystem>(hid, *writer, WANTED_VID, WANTED_PID, session);
        };
        code = RunStation(options, setup);
    }
    if (const std::optional<std::string> notice = writer->ExitNotice()) {
        console.Err("lunaferctl: " + ShownArgument(*notice) + "\n");
    }
    return code;
}

std::string CannotReplay(const std::string& file, const record::ReadError& error) {
    return "lunaferctl: Cannot replay " + ShownArgument(file) +
           (error.line > 0 ? ", line " + std::to_string(error.line) : std::string()) + ": " + error.message + ".\n";
}

// The station on a recording of it: its own conversation and each dongle's turn played back on
// the recording's clock, the turns stepped one after another on this thread.
int ReplayedStation(const Options& options, Console& console, LogFile* log, Clock& real) {
    const std::string& file = *options.replayFile;
    auto loaded = record::ReplaySession::Load(file, options.replaySpeed, record::ReplaySession::Kind::SeveralDongles);
    if (const auto* error = std::get_if<record::ReadError>(&loaded)) {
        console.Err(CannotReplay(file, *error));
        return ToInt(ExitCode::Usage);
    }
    record::ReplaySession& session = *std::get<std::unique_ptr<record::ReplaySession>>(loaded);
    session.SetSleeper({});  // the station's clock keeps the pace
    session.SetDepartureHandler([&console, &file](const record::ReadError& departure) {
        console.Err("lunaferctl: The station departs from the recording " + ShownArgument(file) + " at line " +
                    std::to_string(departure.line) + ": " + departure.message + "\n");
        std::exit(ToInt(ExitCode::Usage));
    });
    ReplayStationTime time(session, real, options.replaySpeed);
    record::ReplayHidSystem listings(session);
    InlineRunner runner(time,
                        [&session](const DongleSession& turn) { return session.NextCallUs(turn.number()) / 1000; });
    StationSetup setup{listings, time, console, time, runner, log, UnixMs, {}, PlatformDeviceTextRule()};
    setup.sessionHid = [&session](std::uint32_t turn) {
        return std::make_shared<record::ReplayHidSystem>(session, turn);
    };
    return RunStation(options, setup);
}

}  // namespace

int RunStationCommand(const Options& options, Console& console) {
    std::unique_ptr<LogFile> log;
    if (options.logPath) {
        auto opened = OpenLogFile(*options.logPath);
        if (const auto* error = std::get_if<std::string>(&opened)) {
            console.Err("lunaferctl: Cannot open the log " + ShownArgument(*options.logPath) + ": " + *error +
                        ". Give a --log file that may be written, then start the station again.\n");
            return ToInt(ExitCode::LogFailed);
        }
        OpenedLog& openedLog = std::get<OpenedLog>(opened);
        log = std::move(openedLog.file);
        if (openedLog.movedUnendedLine) {
            console.Err(UnendedLineNotice(*options.logPath));
        }
    }
    SystemClock clock;
    if (options.replayFile) {
        return ReplayedStation(options, console, log.get(), clock);
    }
    std::unique_ptr<record::RecordingWriter> writer;
    if (options.recordFile) {
        auto created = record::RecordingWriter::Create(
            *options.recordFile,
            {record::STREAMS_FORMAT_VERSION, "lunaferctl", LUNAFER_VERSION, record::ThisPlatform()});
        if (const auto* error = std::get_if<std::string>(&created)) {
            console.Err("lunaferctl: " + ShownArgument(*error) + "\n");  // it names the file
            return ToInt(ExitCode::Usage);
        }
        writer = std::move(std::get<std::unique_ptr<record::RecordingWriter>>(created));
    }
    std::mutex hidMutex;
    if (options.simulate) {
        sim::SimulatedMachine machine(options.sim);
        SerializedHidSystem hid(machine, hidMutex, true);
        sim::SimulatedArrivals events(machine, clock, hidMutex);
        return LiveStation(options, console, log.get(), hid, events, clock, writer.get());
    }
    const std::unique_ptr<HidSystem> platform = MakePlatformHidSystem();
    if (!platform) {
        console.Err(
            "lunaferctl: No device access on this platform build: it was built without a HID adapter. "
            "Use --simulate to try the virtual dongle.\n");
        return ToInt(ExitCode::DeviceError);
    }
    SerializedHidSystem hid(*platform, hidMutex, false);
    const std::unique_ptr<DeviceEventSource> events = MakePlatformDeviceEvents();
    return LiveStation(options, console, log.get(), hid, *events, clock, writer.get());
}

}  // namespace lunafer::cli
