#include "cli/options.h"

#include <algorithm>
#include <utility>

#include "cli/log_target.h"
#include "cli/station_name.h"
#include "cli/utc_time.h"
#include "lunafer_version.h"
#include "options/option_table.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

using options::Takes;
using options::Value;

constexpr CommandEntry COMMANDS[] = {
    {"list", Command::List, "every dongle interface present, whether it opens, and its identification"},
    {"info", Command::Info, "the dongle's two identification texts and what its firmware supports"},
    {"status", Command::Status, "one poll: dongle and keyboard state, colour class, PAR_1 and PAR_2"},
    {"watch", Command::Watch, "poll every 400 ms and print a line whenever something changes (Ctrl+C ends)"},
    {"pair", Command::Pair, "put the dongle into pairing mode and follow it until it succeeds or fails"},
    {"change-address", Command::ChangeAddress, "tell the dongle to change the pairing address"},
    {"station", Command::Station,
     "pair every dongle that is plugged in, one after another and several at once,\n"
     "until Ctrl+C; a line (and a log record) per outcome"},
    {"report", Command::Report,
     "a station's --log per station and hour (or --since/--until): paired, failed,\n"
     "timed out, pulled out, errors, the yield and the median time to pair"},
    {"help", Command::Help, "show this text"},
};

// What the arguments say, before the rules between the command and its options are applied.
struct Reading {
    Options options;
    std::optional<Command> command;
    bool helpAsked = false;
    bool versionAsked = false;
    std::optional<std::string> sinceText;
    std::optional<std::string> untilText;
};

constexpr std::string_view SIMULATE = "--simulate";
constexpr std::string_view SIMULATION = "Options of the virtual dongle (with --simulate)";
constexpr std::string_view FIRMWARES[] = {"new", "old"};
constexpr std::string_view PAIRINGS[] = {"success", "failure", "never", "mixed"};
constexpr std::string_view OPEN_ERRORS[] = {"permission", "busy"};

const options::Table<Reading>& Table() {
    static const options::Table<Reading> table(
        {},
        {
            {{.name = "--json", .help = "one JSON object per result (per line for watch)"},
             [](Reading& r, const Value&) { r.options.json = true; }},
            {{.name = "--device",
              .takes = Takes::Text,
              .value = "PATH",
              .what = "a path, as 'lunaferctl list' shows it",
              .help = "use this dongle, as 'lunaferctl list' shows it, when several are plugged in"},
             [](Reading& r, const Value& v) { r.options.device = std::string(v.text); }},
            {{.name = "--timeout",
              .takes = Takes::Whole,
              .value = "SECONDS",
              .what = "whole seconds",
              .min = 1,
              .max = MAX_PAIR_TIMEOUT_S,
              .help = "how long pair and station follow a pairing (default 60)"},
             [](Reading& r, const Value& v) { r.options.pairTimeoutS = static_cast<int>(v.number); }},
            {{.name = "--log",
              .takes = Takes::Text,
              .value = "LOG",
              .what = "a file name or a postgresql:// address",
              .help = "station: append one record per outcome (CSV, or JSON lines with --json), or\n"
                      "write it to a PostgreSQL database (postgresql://..., or postgresql: for the PG*\n"
                      "variables); report: read them"},
             [](Reading& r, const Value& v) { r.options.logPath = std::string(v.text); }},
            {{.name = "--station-name",
              .takes = Takes::Text,
              .value = "NAME",
              .what = "a name",
              .help = "station and report: the station's name in the database (default: the host name)"},
             [](Reading& r, const Value& v) { r.options.stationName = std::string(v.text); }},
            {{.name = "--since",
              .takes = Takes::Text,
              .value = "TIME",
              .what = "a UTC time, as 2026-12-16 or 2026-12-16T04:00",
              .help = "report: the records from TIME on (UTC), in one row per station"},
             [](Reading& r, const Value& v) { r.sinceText = std::string(v.text); }},
            {{.name = "--until",
              .takes = Takes::Text,
              .value = "TIME",
              .what = "a UTC time, as 2026-12-16 or 2026-12-16T04:00",
              .help = "report: the records before TIME (UTC), in one row per station"},
             [](Reading& r, const Value& v) { r.untilText = std::string(v.text); }},
            {{.name = "--repeat", .help = "station: pair a dongle again while it stays plugged in"},
             [](Reading& r, const Value&) { r.options.repeat = true; }},
            {{.name = "--verbose", .help = "write the debug lines of every layer to standard error"},
             [](Reading& r, const Value&) { r.options.verbose = true; }},
            {{.name = SIMULATE, .help = "use a virtual dongle instead of the machine's devices"},
             [](Reading& r, const Value&) { r.options.simulate = true; }},
            {stack::RECORD_OPTION, [](Reading& r, const Value& v) { r.options.recordFile = std::string(v.text); }},
            {stack::REPLAY_OPTION, [](Reading& r, const Value& v) { r.options.replayFile = std::string(v.text); }},
            {stack::REPLAY_SPEED_OPTION, [](Reading& r, const Value& v) { r.options.replaySpeed = v.number; }},
            {{.name = "--help", .alias = "-h", .help = "show this text"},
             [](Reading& r, const Value&) { r.helpAsked = true; }},
            {{.name = "--version", .help = "show the version"},
             [](Reading& r, const Value&) { r.versionAsked = true; }},
            {{.name = "--sim-firmware",
              .takes = Takes::Word,
              .words = FIRMWARES,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "firmware with or without status and address change"},
             [](Reading& r, const Value& v) {
                 r.options.sim.firmware = v.word == 0 ? SimFirmware::New : SimFirmware::Old;
             }},
            {{.name = "--sim-pairing",
              .takes = Takes::Word,
              .words = PAIRINGS,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "how pairing ends (station: also mixed, a random end for each dongle)"},
             [](Reading& r, const Value& v) {
                 constexpr SimPairing ends[] = {SimPairing::Success, SimPairing::Failure, SimPairing::Never,
                                                SimPairing::Mixed};
                 r.options.sim.pairing = ends[v.word];
             }},
            {{.name = "--sim-dongles",
              .takes = Takes::Whole,
              .value = "N",
              .what = "a number",
              .min = 0,
              .max = MAX_SIM_DONGLES,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "how many dongles are plugged in (0 to 4)"},
             [](Reading& r, const Value& v) { r.options.sim.dongles = static_cast<int>(v.number); }},
            {{.name = "--sim-unplug-after",
              .takes = Takes::Whole,
              .value = "N",
              .what = "a number of status polls",
              .min = 0,
              .max = 1000000,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "pull the dongle out after N status polls"},
             [](Reading& r, const Value& v) { r.options.sim.unplugAfterPolls = static_cast<int>(v.number); }},
            {{.name = "--sim-silent", .needs = SIMULATE, .section = SIMULATION, .help = "the dongle answers nothing"},
             [](Reading& r, const Value&) { r.options.sim.silent = true; }},
            {{.name = "--sim-open-error",
              .takes = Takes::Word,
              .words = OPEN_ERRORS,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "the dongle cannot be opened"},
             [](Reading& r, const Value& v) {
                 r.options.sim.openError = v.word == 0 ? OpenError::PermissionDenied : OpenError::Busy;
             }},
            {{.name = "--sim-arrivals",
              .takes = Takes::Whole,
              .value = "N",
              .what = "a number of dongles",
              .min = 1,
              .max = MAX_SIM_ARRIVALS,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "station: N dongles arrive one after another and leave"},
             [](Reading& r, const Value& v) { r.options.sim.arrivals = static_cast<int>(v.number); }},
            {{.name = "--sim-gap",
              .takes = Takes::Whole,
              .value = "MS",
              .what = "milliseconds",
              .min = 0,
              .max = MAX_SIM_GAP_MS,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "station: at most this long between arrivals (default 1500)"},
             [](Reading& r, const Value& v) { r.options.sim.arrivalGapMs = static_cast<int>(v.number); }},
            {{.name = "--sim-seed",
              .takes = Takes::Whole,
              .value = "S",
              .what = "a whole number",
              .min = 0,
              .max = 2147483647,
              .needs = SIMULATE,
              .section = SIMULATION,
              .help = "station: the seed of the arrival times and mixed ends"},
             [](Reading& r, const Value& v) { r.options.sim.seed = static_cast<std::uint32_t>(v.number); }},
        });
    return table;
}

UsageError Usage(std::string message) {
    return UsageError{std::move(message) + "\nTry 'lunaferctl --help'."};
}

// The command word; a second one is a mistake.
std::optional<std::string> TakeCommand(Reading& reading, std::string_view word) {
    if (reading.command) {
        return "Unexpected argument '" + ShownArgument(word) + "': give one command.";
    }
    for (const CommandEntry& entry : COMMANDS) {
        if (entry.name == word) {
            reading.command = entry.command;
            return std::nullopt;
        }
    }
    return "Unknown command '" + ShownArgument(word) + "'.";
}

// The last of the options named `names` that was given, if any.
std::optional<std::string_view> LastGiven(const options::Reading& given,
                                          std::initializer_list<std::string_view> names) {
    const auto found = std::find_if(given.given.rbegin(), given.given.rend(), [&](const options::Option& o) {
        return std::find(names.begin(), names.end(), o.name) != names.end();
    });
    return found != given.given.rend() ? std::optional<std::string_view>(found->name) : std::nullopt;
}

// --since and --until, read as UTC times.
std::optional<std::string> ReadPeriod(const Reading& reading, Options& options) {
    const std::pair<const std::optional<std::string>*, std::optional<std::int64_t>*> bounds[] = {
        {&reading.sinceText, &options.sinceS}, {&reading.untilText, &options.untilS}};
    for (const auto& [text, seconds] : bounds) {
        if (*text) {
            *seconds = ParseIsoUtcTime(**text);
            if (!*seconds) {
                return std::string(text == &reading.sinceText ? "--since" : "--until") + " takes a UTC time, as " +
                       "2026-12-16, 2026-12-16T04:00 or 2026-12-16T04:00:00Z, not '" + ShownArgument(**text) + "'.";
            }
        }
    }
    if (options.sinceS && options.untilS && *options.sinceS >= *options.untilS) {
        return std::string("--since must come before --until.");
    }
    return std::nullopt;
}

// The rules between the command and the options given.
std::optional<std::string> Mismatch(const Options& options, const options::Reading& given) {
    const bool station = options.command == Command::Station;
    const bool report = options.command == Command::Report;
    if (given.Gave("--timeout") && options.command != Command::Pair && !station) {
        return "--timeout applies to 'pair' and 'station' only.";
    }
    if (const auto name = LastGiven(given, {"--repeat"}); name && !station) {
        return std::string(*name) + " applies to 'station' only.";
    }
    if (const auto name = LastGiven(given, {"--log", "--station-name"}); name && !station && !report) {
        return std::string(*name) + " applies to 'station' and 'report' only.";
    }
    if (const auto name = LastGiven(given, {"--since", "--until"}); name && !report) {
        return std::string(*name) + " applies to 'report' only.";
    }
    if (report) {
        if (const auto name = LastGiven(given, {"--simulate", "--record", "--replay", "--replay-speed"})) {
            return std::string(*name) + " does not apply to 'report': it reads a station's log.";
        }
        if (!options.logPath) {
            return std::string("'report' reads a station's log: give it with --log LOG.");
        }
    }
    if (options.logPath) {
        auto target = ReadLogTarget(*options.logPath);
        if (auto* why = std::get_if<std::string>(&target)) {
            return std::move(*why);
        }
    }
    if (options.stationName) {
        if (std::optional<std::string> why = StationNameMistake(*options.stationName)) {
            return why;
        }
    }
    if (!station && (options.sim.arrivals > 0 || options.sim.pairing == SimPairing::Mixed)) {
        return "--sim-arrivals and --sim-pairing mixed apply to 'station' only.";
    }
    if (station && options.device) {
        return "--device does not apply to 'station': it pairs every dongle that is plugged in.";
    }
    if (std::optional<std::string> unmet = given.UnmetNeed()) {
        return unmet;
    }
    if (options.replayFile && (options.simulate || options.recordFile)) {
        return std::string("--replay plays a recording back on its own: it takes neither ") +
               (options.simulate ? "--simulate." : "--record.");
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments) {
    Reading reading;
    const options::Reading read =
        Table().Read(arguments, reading, [&reading](std::string_view word) { return TakeCommand(reading, word); });
    if (read.mistake) {
        return Usage(*read.mistake);
    }
    Options& options = reading.options;
    if (reading.helpAsked || reading.command == Command::Help) {
        options.command = Command::Help;
        return options;
    }
    if (reading.versionAsked) {
        options.command = Command::Version;
        return options;
    }
    if (!reading.command) {
        return Usage("No command given.");
    }
    options.command = *reading.command;
    if (std::optional<std::string> mismatch = Mismatch(options, read)) {
        return Usage(*std::move(mismatch));
    }
    if (std::optional<std::string> period = ReadPeriod(reading, options)) {
        return Usage(*std::move(period));
    }
    return options;
}

std::string VersionText() {
    return "lunaferctl " LUNAFER_VERSION "\n";
}

std::span<const CommandEntry> CommandTable() {
    return COMMANDS;
}

std::span<const options::Option> OptionTable() {
    return Table().options();
}

std::string HelpText() {
    options::HelpLists lists;
    for (const CommandEntry& entry : COMMANDS) {
        lists.Add("Commands", std::string(entry.name), entry.help);
    }
    lists.Add(Table().options(), "Options");
    return "Usage: lunaferctl [OPTIONS] COMMAND\n\n"
           "Pairs a Lunafer USB receiver dongle with its wireless keyboard.\n\n" +
           lists.Text() +
           R"(
Exit codes:
  0    success
  1    device error: listing or I/O failed, or the dongle was pulled out;
       or standard output could not be written
  2    usage: bad arguments, a recording that cannot be read, or one the command departs from
  3    no dongle found (or none at the --device path)
  4    permission: the dongle's device node may not be opened
  5    not supported by the dongle's firmware
  6    time-out: no reply within the bound, or pairing did not end in time
  7    pairing failed
  8    station: the log could not be written, or records wait for the database;
       report: the log could not be read
  130  pair interrupted by Ctrl+C
)";
}

}  // namespace lunafer::cli
