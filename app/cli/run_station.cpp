#include "app/cli/run_station.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <variant>

#include "app/cli/lunaferctl_host.h"
#include "app/cli/machine.h"
#include "app/cli/platform_database.h"
#include "cli/log_target.h"
#include "cli/platform/device_text_rule.h"
#include "cli/platform/host_name.h"
#include "cli/platform/open_log_file.h"
#include "cli/platform/open_spool_file.h"
#include "cli/platform/system_clock.h"
#include "cli/platform/terminal.h"
#include "cli/station/database_sink.h"
#include "cli/station/log_file_sink.h"
#include "cli/station/rescan_every_second.h"
#include "cli/station/simulated_arrivals.h"
#include "cli/station/spool_place.h"
#include "cli/station/station.h"
#include "cli/station/station_board.h"
#include "cli/station/station_recording.h"
#include "cli/station/station_replay.h"
#include "cli/station/withheld_records.h"
#include "cli/withheld_console.h"
#include "stack/hid_stack.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

// Wall-clock time in milliseconds since the epoch. Replays are given it too, so there it tells the
// present time and not the recording's.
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
int LiveStation(const Options& options, Console& console, RecordSink* records, stack::HidStack& hid,
                LunaferctlHost& host, Clock& real) {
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
        StationSetup setup{hid.hid(), clock, console, events, runner, records, UnixMs, {}, PlatformDeviceTextRule()};
        setup.sessionHid = [&hid](std::uint32_t turn) { return hid.TurnHid(turn); };
        code = RunStation(options, setup);
    }
    hid.End();
    return code;
}

// The station on a recording of it: its own conversation and each dongle's turn played back on
// the recording's clock, the turns stepped one after another on this thread.
int ReplayedStation(const Options& options, Console& console, RecordSink* records, stack::HidStack& hid, Clock& real) {
    record::ReplaySession& session = *hid.replay();
    ReplayStationTime time(session, real, hid.replaySpeed());
    InlineRunner runner(time,
                        [&session](const DongleSession& turn) { return session.NextCallUs(turn.number()) / 1000; });
    const auto departed = [&hid] { return hid.departed(); };
    WithheldConsole shown(console, departed);
    std::unique_ptr<WithheldRecords> kept =
        records != nullptr ? std::make_unique<WithheldRecords>(*records, departed) : nullptr;
    StationSetup setup{hid.hid(), time, shown, time, runner, kept.get(), UnixMs, {}, PlatformDeviceTextRule()};
    setup.sessionHid = [&hid](std::uint32_t turn) { return hid.TurnHid(turn); };
    const int code = RunStation(options, setup);
    // A departure, or the station ended by itself while the recording holds more: it went another way.
    if (const std::optional<std::string> departure = hid.End(code != ToInt(ExitCode::Ok) || real.Interrupted())) {
        console.Err("lunaferctl: " + *departure + "\n");
        return ToInt(ExitCode::Usage);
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
    RecordSink* sink = records.sink.get();
    SystemClock clock;
    LunaferctlHost host(options, clock);
    auto built = stack::HidStack::Build(PlanOf(options), host);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        return SayFailure(console, *failure);
    }
    stack::HidStack& hid = *std::get<std::unique_ptr<stack::HidStack>>(built);
    if (hid.replay() != nullptr) {
        return ReplayedStation(options, console, sink, hid, clock);
    }
    return LiveStation(options, console, sink, hid, host, clock);
}

}  // namespace lunafer::cli
