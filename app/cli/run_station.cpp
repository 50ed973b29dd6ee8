#include "app/cli/run_station.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <variant>

#include "app/cli/device_text_rule.h"
#include "app/cli/host_name.h"
#include "app/cli/platform_database.h"
#include "app/cli/platform_device_events.h"
#include "app/cli/platform_hid.h"
#include "app/cli/platform_log_file.h"
#include "app/cli/platform_spool_file.h"
#include "app/cli/system_clock.h"
#include "app/cli/terminal.h"
#include "cli/station/database_sink.h"
#include "cli/station/log_file_sink.h"
#include "cli/station/log_target.h"
#include "cli/station/spool_place.h"
#include "cli/station/station.h"
#include "cli/station/station_board.h"
#include "cli/station/station_recording.h"
#include "cli/station/station_replay.h"
#include "hid/dongle_exchange.h"
#include "hid/logging_hid_system.h"
#include "hid/record/record_replay.h"
#include "hid/serialized_hid_system.h"
#include "hid/sim/simulated_arrivals.h"
#include "hid/sim/simulated_machine.h"
#include "lunafer_version.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

std::int64_t UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The station on the machine's (or the virtual) dongles, one thread per dongle; with --record,
// every dongle's conversation goes to the recording, each turn as a conversation of its own.
int LiveStation(const Options& options, Console& console, RecordSink* log, HidSystem& hid, DeviceEventSource& events,
                Clock& clock) {
    if (!options.recordFile) {
        ThreadedRunner runner(clock);  // destroyed first: no thread outlives what it uses
        StationSetup setup{hid, clock, console, events, runner, log, UnixMs, {}, PlatformDeviceTextRule()};
        return RunStation(options, setup);
    }
    auto started = record::Recording::Start(
        *options.recordFile, record::ProgramHeader("lunaferctl", record::ReplaySession::Kind::SeveralDongles), hid);
    if (const auto* error = std::get_if<std::string>(&started)) {
        console.Err("lunaferctl: " + ShownArgument(*error) + "\n");  // it names the file
        return ToInt(ExitCode::Usage);
    }
    record::Recording& recording = *std::get<std::unique_ptr<record::Recording>>(started);
    RecordingDeviceEventSource recordedEvents(events, recording.writer());
    RecordingClock recordedClock(clock, recording.writer());
    int code = 0;
    {
        ThreadedRunner runner(recordedClock);
        StationSetup setup{recording.hid(),         recordedClock, console, recordedEvents, runner, log, UnixMs, {},
                           PlatformDeviceTextRule()};
        setup.sessionHid = [&recording](std::uint32_t turn) { return recording.TurnHid(turn); };
        code = RunStation(options, setup);
    }
    if (const std::optional<std::string> notice = recording.ExitNotice()) {
        console.Err("lunaferctl: " + ShownArgument(*notice) + "\n");
    }
    return code;
}

// The station on a recording of it: its own conversation and each dongle's turn played back on
// the recording's clock, the turns stepped one after another on this thread.
int ReplayedStation(const Options& options, Console& console, RecordSink* log, Clock& real) {
    const std::string shownFile = ShownArgument(*options.replayFile);
    auto loaded = record::LoadReplay(*options.replayFile, shownFile, options.replaySpeed,
                                     record::ReplaySession::Kind::SeveralDongles);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        console.Err("lunaferctl: " + *error + "\n");
        return ToInt(ExitCode::Usage);
    }
    record::ReplaySession& session = *std::get<std::unique_ptr<record::ReplaySession>>(loaded);
    session.SetSleeper({});  // the station's clock keeps the pace
    session.SetDepartureHandler([&console, shownFile](const record::ReadError& departure) {
        console.Err("lunaferctl: " + record::DepartureText("station", shownFile, departure) + "\n");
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
    const int code = RunStation(options, setup);
    // The station ended by itself, but the recording holds more: it went another way.
    if (code == ToInt(ExitCode::Ok) && !real.Interrupted()) {
        if (const std::optional<record::ReadError> left = session.LeftUnplayed()) {
            console.Err("lunaferctl: " + record::DepartureText("station", shownFile, *left) + "\n");
            return ToInt(ExitCode::Usage);
        }
    }
    return code;
}

// Where the station's records go, and what they go through; the sink is made last, so it goes first.
struct Records {
    std::unique_ptr<LogFile> log;
    PlatformDatabase database;
    std::unique_ptr<SpoolFile> spool;
    std::unique_ptr<RecordSink> sink;
};

RecordIdBytes RandomRecordId() {
    static std::random_device random;  // the system's source: ids unique across stations and restarts
    RecordIdBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const unsigned value = random();
        for (std::size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
        }
    }
    return bytes;
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The log file. Returns the exit code when it cannot be opened.
std::optional<int> OpenLog(const Options& options, Console& console, Records& records) {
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
    records.log = std::move(openedLog.file);
    if (openedLog.unendedLineKeptIn) {
        console.Err(UnendedLineNotice(*options.logPath, *openedLog.unendedLineKeptIn));
    }
    records.sink = std::make_unique<LogFileSink>(
        *records.log, *options.logPath, options.json ? LogFileSink::Format::JsonLines : LogFileSink::Format::Csv);
    return std::nullopt;
}

// The database and its spool. Returns the exit code when they cannot be had.
std::optional<int> OpenDatabase(const Options& options, const std::string& conninfo, Console& console,
                                Records& records) {
    auto opened = OpenPlatformDatabase(conninfo);
    if (const auto* error = std::get_if<std::string>(&opened)) {
        console.Err("lunaferctl: " + *error + "\n");
        return ToInt(ExitCode::Usage);
    }
    records.database = std::move(std::get<PlatformDatabase>(opened));
    const std::string station = options.stationName.value_or(HostName());
    const auto folder = SpoolFolder(EnvironmentVariable);
    if (const auto* error = std::get_if<std::string>(&folder)) {
        console.Err("lunaferctl: Cannot keep the records for the database " + records.database.shown + ": " + *error +
                    ". Set XDG_STATE_HOME (or HOME) to a folder of this user's, then start the station again.\n");
        return ToInt(ExitCode::LogFailed);
    }
    const std::string path = std::get<Folder>(folder).path + "/" + SpoolFileName(station, records.database.identity);
    auto spool = OpenSpoolFile(path);
    if (const auto* error = std::get_if<std::string>(&spool)) {
        console.Err("lunaferctl: Cannot open the spool " + ShownArgument(path) +
                    ", where the records wait for the "
                    "database: " +
                    *error + ".\n");
        return ToInt(ExitCode::LogFailed);
    }
    OpenedSpool& openedSpool = std::get<OpenedSpool>(spool);
    records.spool = std::move(openedSpool.file);
    if (openedSpool.unendedLineKeptIn) {
        console.Err("lunaferctl: The spool " + ShownArgument(path) +
                    " ended in a line cut short (the station stopped while writing it): it was moved to " +
                    ShownArgument(*openedSpool.unendedLineKeptIn) +
                    ", and the spool goes on after its last whole line.\n");
    }
    records.sink = std::make_unique<DatabaseSink>(
        *records.database.database, *records.spool,
        DatabaseSink::Setup{station, records.database.shown, ShownArgument(path), RandomRecordId});
    return std::nullopt;
}

}  // namespace

int RunStationCommand(const Options& options, Console& console) {
    Records records;
    if (options.logPath) {
        const auto target = ReadLogTarget(*options.logPath);  // the options were read through it
        const LogTarget* to = std::get_if<LogTarget>(&target);
        const std::optional<int> failed = to != nullptr && to->kind == LogTarget::Kind::Database
                                              ? OpenDatabase(options, to->conninfo, console, records)
                                              : OpenLog(options, console, records);
        if (failed) {
            return *failed;
        }
    }
    RecordSink* log = records.sink.get();
    SystemClock clock;
    if (options.replayFile) {
        return ReplayedStation(options, console, log, clock);
    }
    std::mutex hidMutex;
    if (options.simulate) {
        sim::SimulatedMachine machine(options.sim);
        LoggingHidSystem logged(machine);
        SerializedHidSystem hid(logged, hidMutex, true);
        sim::SimulatedArrivals events(machine, clock, hidMutex);
        return LiveStation(options, console, log, hid, events, clock);
    }
    const std::unique_ptr<HidSystem> platform = MakePlatformHidSystem();
    if (!platform) {
        console.Err(
            "lunaferctl: No device access on this platform build: it was built without a HID adapter. "
            "Use --simulate to try the virtual dongle.\n");
        return ToInt(ExitCode::DeviceError);
    }
    LoggingHidSystem logged(*platform);
    SerializedHidSystem hid(logged, hidMutex, false);
    const std::unique_ptr<DeviceEventSource> events = MakePlatformDeviceEvents();
    return LiveStation(options, console, log, hid, *events, clock);
}

}  // namespace lunafer::cli
