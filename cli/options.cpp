#include "cli/options.h"

#include <charconv>
#include <utility>

#include "lunafer_version.h"
#include "text/shown_argument.h"

namespace lunafer::cli {
namespace {

struct CommandName {
    std::string_view name;
    Command command;
};
constexpr CommandName COMMANDS[] = {
    {"list", Command::List},       {"info", Command::Info}, {"status", Command::Status},
    {"watch", Command::Watch},     {"pair", Command::Pair}, {"change-address", Command::ChangeAddress},
    {"station", Command::Station}, {"help", Command::Help},
};

std::optional<int> ParseCount(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

UsageError Usage(std::string message) {
    return UsageError{std::move(message) + "\nTry 'lunaferctl --help'."};
}

// Walks the arguments; an option's value is the rest after '=' or the next argument.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> arguments) : args_(arguments) {}

    std::variant<Options, UsageError> Run() {
        for (; at_ < args_.size(); ++at_) {
            if (std::optional<UsageError> error = Take(args_[at_])) {
                return *std::move(error);
            }
        }
        return Finish();
    }

private:
    std::optional<UsageError> Take(std::string_view arg) {
        if (arg.size() < 2 || arg.substr(0, 2) != "--") {
            if (arg.starts_with("-") && arg != "-h") {
                return Usage("Unknown option '" + ShownArgument(arg) + "'.");
            }
            return TakeCommand(arg == "-h" ? "help" : arg);
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const auto flag = [&]() -> std::optional<UsageError> {
            if (inlineValue) {
                return Usage("Option " + ShownArgument(name) + " takes no value.");
            }
            return std::nullopt;
        };
        if (name == "--help") {
            helpAsked_ = true;
            return flag();
        }
        if (name == "--version") {
            versionAsked_ = true;
            return flag();
        }
        if (name == "--json") {
            options_.json = true;
            return flag();
        }
        if (name == "--simulate") {
            options_.simulate = true;
            return flag();
        }
        if (name == "--repeat") {
            options_.repeat = true;
            stationOptionGiven_ = std::string(name);
            return flag();
        }
        if (name == "--sim-silent") {
            options_.sim.silent = true;
            simOptionGiven_ = std::string(name);
            return flag();
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (at_ + 1 < args_.size()) {
            value = args_[++at_];
        } else {
            return IsValueOption(name) ? Usage("Option " + ShownArgument(name) + " needs a value.")
                                       : Usage("Unknown option '" + ShownArgument(name) + "'.");
        }
        return TakeValue(name, value);
    }

    static bool IsValueOption(std::string_view name) {
        return name == "--device" || name == "--timeout" || name == "--log" || name == "--record" ||
               name == "--replay" || name == "--replay-speed" || name.starts_with("--sim-");
    }

    std::optional<UsageError> TakeRecordingOption(std::string_view name, std::string_view value) {
        if (name == "--replay-speed") {
            double speed = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), speed);
            if (value.empty() || error != std::errc() || end != value.data() + value.size() || !(speed >= 0) ||
                speed > MAX_REPLAY_SPEED) {
                return Usage("--replay-speed takes a factor from 0 (no waits) to 1000, not '" + ShownArgument(value) +
                             "'.");
            }
            options_.replaySpeed = speed;
            speedGiven_ = true;
            return std::nullopt;
        }
        if (value.empty()) {
            return Usage(std::string(name) + " needs a file name.");
        }
        (name == "--record" ? options_.recordFile : options_.replayFile) = std::string(value);
        return std::nullopt;
    }

    std::optional<UsageError> TakeValue(std::string_view name, std::string_view value) {
        const std::string option(name);
        if (name == "--device") {
            if (value.empty()) {
                return Usage("--device needs a path, as 'lunaferctl list' shows it.");
            }
            options_.device = std::string(value);
            return std::nullopt;
        }
        if (name == "--timeout") {
            const std::optional<int> seconds = ParseCount(value, 1, MAX_PAIR_TIMEOUT_S);
            if (!seconds) {
                return Usage("--timeout takes whole seconds from 1 to " + std::to_string(MAX_PAIR_TIMEOUT_S) +
                             ", not '" + ShownArgument(value) + "'.");
            }
            options_.pairTimeoutS = *seconds;
            timeoutGiven_ = true;
            return std::nullopt;
        }
        if (name == "--log") {
            if (value.empty()) {
                return Usage("--log needs a file name.");
            }
            options_.logPath = std::string(value);
            stationOptionGiven_ = option;
            return std::nullopt;
        }
        if (name == "--record" || name == "--replay" || name == "--replay-speed") {
            return TakeRecordingOption(name, value);
        }
        if (!name.starts_with("--sim-")) {
            return Usage("Unknown option '" + ShownArgument(option) + "'.");
        }
        simOptionGiven_ = option;
        SimulationOptions& sim = options_.sim;
        if (name == "--sim-firmware") {
            if (value == "new" || value == "old") {
                sim.firmware = value == "new" ? SimFirmware::New : SimFirmware::Old;
                return std::nullopt;
            }
            return Usage("--sim-firmware takes 'new' or 'old', not '" + ShownArgument(value) + "'.");
        }
        if (name == "--sim-pairing") {
            if (value == "success" || value == "failure" || value == "never" || value == "mixed") {
                sim.pairing = value == "success"   ? SimPairing::Success
                              : value == "failure" ? SimPairing::Failure
                              : value == "never"   ? SimPairing::Never
                                                   : SimPairing::Mixed;
                return std::nullopt;
            }
            return Usage("--sim-pairing takes 'success', 'failure', 'never' or 'mixed', not '" + ShownArgument(value) +
                         "'.");
        }
        if (name == "--sim-dongles") {
            const std::optional<int> count = ParseCount(value, 0, MAX_SIM_DONGLES);
            if (!count) {
                return Usage("--sim-dongles takes a number from 0 to " + std::to_string(MAX_SIM_DONGLES) + ".");
            }
            sim.dongles = *count;
            return std::nullopt;
        }
        if (name == "--sim-unplug-after") {
            const std::optional<int> polls = ParseCount(value, 0, 1000000);
            if (!polls) {
                return Usage("--sim-unplug-after takes a number of status polls.");
            }
            sim.unplugAfterPolls = *polls;
            return std::nullopt;
        }
        if (name == "--sim-arrivals") {
            const std::optional<int> count = ParseCount(value, 1, MAX_SIM_ARRIVALS);
            if (!count) {
                return Usage("--sim-arrivals takes a number of dongles from 1 to " + std::to_string(MAX_SIM_ARRIVALS) +
                             ".");
            }
            sim.arrivals = *count;
            return std::nullopt;
        }
        if (name == "--sim-gap") {
            const std::optional<int> ms = ParseCount(value, 0, MAX_SIM_GAP_MS);
            if (!ms) {
                return Usage("--sim-gap takes milliseconds from 0 to " + std::to_string(MAX_SIM_GAP_MS) + ".");
            }
            sim.arrivalGapMs = *ms;
            return std::nullopt;
        }
        if (name == "--sim-seed") {
            const std::optional<int> seed = ParseCount(value, 0, 2147483647);
            if (!seed) {
                return Usage("--sim-seed takes a whole number from 0 to 2147483647.");
            }
            sim.seed = static_cast<std::uint32_t>(*seed);
            return std::nullopt;
        }
        if (name == "--sim-open-error") {
            if (value == "permission" || value == "busy") {
                sim.openError = value == "permission" ? OpenError::PermissionDenied : OpenError::Busy;
                return std::nullopt;
            }
            return Usage("--sim-open-error takes 'permission' or 'busy', not '" + ShownArgument(value) + "'.");
        }
        return Usage("Unknown option '" + ShownArgument(option) + "'.");
    }

    std::optional<UsageError> TakeCommand(std::string_view word) {
        if (command_) {
            return Usage("Unexpected argument '" + ShownArgument(word) + "': give one command.");
        }
        for (const CommandName& entry : COMMANDS) {
            if (entry.name == word) {
                command_ = entry.command;
                return std::nullopt;
            }
        }
        return Usage("Unknown command '" + ShownArgument(word) + "'.");
    }

    std::variant<Options, UsageError> Finish() {
        if (helpAsked_ || command_ == Command::Help) {
            options_.command = Command::Help;
            return options_;
        }
        if (versionAsked_) {
            options_.command = Command::Version;
            return options_;
        }
        if (!command_) {
            return Usage("No command given.");
        }
        options_.command = *command_;
        const bool station = options_.command == Command::Station;
        if (timeoutGiven_ && options_.command != Command::Pair && !station) {
            return Usage("--timeout applies to 'pair' and 'station' only.");
        }
        if (!station && stationOptionGiven_) {
            return Usage(*stationOptionGiven_ + " applies to 'station' only.");
        }
        if (!station && (options_.sim.arrivals > 0 || options_.sim.pairing == SimPairing::Mixed)) {
            return Usage("--sim-arrivals and --sim-pairing mixed apply to 'station' only.");
        }
        if (station && options_.device) {
            return Usage("--device does not apply to 'station': it pairs every dongle that is plugged in.");
        }
        if (simOptionGiven_ && !options_.simulate) {
            return Usage(*simOptionGiven_ + " needs --simulate.");
        }
        if (options_.replayFile && (options_.simulate || options_.recordFile)) {
            return Usage(std::string("--replay plays a recording back on its own: it takes neither ") +
                         (options_.simulate ? "--simulate." : "--record."));
        }
        if (speedGiven_ && !options_.replayFile) {
            return Usage("--replay-speed needs --replay.");
        }
        return options_;
    }

    std::span<const std::string_view> args_;
    std::size_t at_ = 0;
    Options options_;
    std::optional<Command> command_;
    bool helpAsked_ = false;
    bool versionAsked_ = false;
    bool timeoutGiven_ = false;
    bool speedGiven_ = false;
    std::optional<std::string> simOptionGiven_;
    std::optional<std::string> stationOptionGiven_;
};

}  // namespace

std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments) {
    return Parser(arguments).Run();
}

std::string VersionText() {
    return "lunaferctl " LUNAFER_VERSION "\n";
}

std::string HelpText() {
    return R"(Usage: lunaferctl [OPTIONS] COMMAND

Pairs a Lunafer USB receiver dongle with its wireless keyboard.

Commands:
  list              every dongle interface present, whether it opens, and its identification
  info              the dongle's two identification texts and what its firmware supports
  status            one poll: dongle and keyboard state, colour class, PAR_1 and PAR_2
  watch             poll every 400 ms and print a line whenever something changes (Ctrl+C ends)
  pair              put the dongle into pairing mode and follow it until it succeeds or fails
  change-address    tell the dongle to change the pairing address
  station           pair every dongle that is plugged in, one after another and several at once,
                    until Ctrl+C; a line (and a log record) per outcome

Options:
  --json            one JSON object per result (per line for watch)
  --device PATH     use this dongle, as 'lunaferctl list' shows it, when several are plugged in
  --timeout SECONDS how long pair and station follow a pairing (default 60)
  --log FILE        station: append one record per outcome (CSV, or JSON lines with --json)
  --repeat          station: pair a dongle again while it stays plugged in
  --simulate        use a virtual dongle instead of the machine's devices
  --record FILE     write the dongle's side of the session to FILE (for a bug report)
  --replay FILE     play a recording back instead of using a dongle
  --replay-speed N  with --replay: 1 waits as recorded (default), 2 twice as fast, 0 not at all
  --help, -h        show this text
  --version         show the version

Options of the virtual dongle (with --simulate):
  --sim-firmware new|old                firmware with or without status and address change
  --sim-pairing success|failure|never   how pairing ends
                                        (station: also mixed, a random end for each dongle)
  --sim-dongles N                       how many dongles are plugged in (0 to 4)
  --sim-unplug-after N                  pull the dongle out after N status polls
  --sim-silent                          the dongle answers nothing
  --sim-open-error permission|busy      the dongle cannot be opened
  --sim-arrivals N                      station: N dongles arrive one after another and leave
  --sim-gap MS                          station: at most this long between arrivals (default 1500)
  --sim-seed S                          station: the seed of the arrival times and mixed ends

Exit codes:
  0    success
  1    device error: listing or I/O failed, or the dongle was pulled out
  2    usage: bad arguments, a recording that cannot be read, or one the command departs from
  3    no dongle found (or none at the --device path)
  4    permission: the dongle's device node may not be opened
  5    not supported by the dongle's firmware
  6    time-out: no reply within the bound, or pairing did not end in time
  7    pairing failed
  8    station: the log could not be written
  130  pair interrupted by Ctrl+C
)";
}

}  // namespace lunafer::cli
