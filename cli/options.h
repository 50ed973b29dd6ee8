#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "hid/hid_system.h"
#include "hid/sim/simulation_options.h"
#include "options/option.h"
#include "stack/stack_options.h"

namespace lunafer::cli {

enum class Command { List, Info, Status, Watch, Pair, ChangeAddress, Station, Report, Help, Version };

// `--simulate`'s set-up, read by the options below.
using sim::SimFirmware;
using sim::SimPairing;
using sim::SimulationOptions;

inline constexpr int DEFAULT_PAIR_TIMEOUT_S = 60;
inline constexpr int MAX_PAIR_TIMEOUT_S = 3600;
inline constexpr int MAX_SIM_DONGLES = 4;
inline constexpr int MAX_SIM_ARRIVALS = 10000;
inline constexpr int MAX_SIM_GAP_MS = 600000;

struct Options {
    Command command = Command::Help;
    bool json = false;
    std::optional<std::string> device;
    int pairTimeoutS = DEFAULT_PAIR_TIMEOUT_S;
    bool simulate = false;
    SimulationOptions sim;
    std::optional<std::string> logPath;                // station: append one record per outcome; report: read them
    std::optional<std::string> stationName;            // station and report: the station's name (else the host's)
    std::optional<std::int64_t> sinceS;                // report: the records from then on (seconds since 1970)
    std::optional<std::int64_t> untilS;                // report: the records before then
    bool repeat = false;                               // station: pair a dongle again while it stays plugged in
    bool verbose = false;                              // every layer's debug lines on standard error
    std::optional<std::string> recordFile;             // --record: the dongle's conversation goes to this file
    std::optional<std::string> replayFile;             // --replay: the dongle's side comes from this recording
    double replaySpeed = stack::DEFAULT_REPLAY_SPEED;  // 0: no waits; 1: the recorded waits; 2: half of them
};

struct UsageError {
    std::string message;
};

// Reads the arguments after the program's name. Options may stand before or after the command.
std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments);

std::string HelpText();
std::string VersionText();

// lunaferctl's commands and options, as it reads them and --help lists them; its bash completion
// and man page are checked against them.
struct CommandEntry {
    std::string_view name;
    Command command;
    std::string_view help;
};
std::span<const CommandEntry> CommandTable();
std::span<const options::Option> OptionTable();

}  // namespace lunafer::cli
