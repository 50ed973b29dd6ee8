#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "hid/hid_system.h"

namespace lunafer::cli {

enum class Command { List, Info, Status, Watch, Pair, ChangeAddress, Help, Version };

enum class SimFirmware { New, Old };
enum class SimPairing { Success, Failure, Never };

// How `--simulate` sets up the virtual dongle.
struct SimulationOptions {
    SimFirmware firmware = SimFirmware::New;
    SimPairing pairing = SimPairing::Success;
    int dongles = 1;
    std::optional<int> unplugAfterPolls;  // the dongle is pulled out after this many status polls
    bool silent = false;                  // the dongle answers nothing
    OpenError openError = OpenError::None;
};

inline constexpr int DEFAULT_PAIR_TIMEOUT_S = 60;
inline constexpr int MAX_PAIR_TIMEOUT_S = 3600;
inline constexpr int MAX_SIM_DONGLES = 4;

struct Options {
    Command command = Command::Help;
    bool json = false;
    std::optional<std::string> device;
    int pairTimeoutS = DEFAULT_PAIR_TIMEOUT_S;
    bool simulate = false;
    SimulationOptions sim;
    std::optional<std::string> recordFile;  // --record: the dongle's conversation goes to this file
    std::optional<std::string> replayFile;  // --replay: the dongle's side comes from this recording
    double replaySpeed = 1.0;               // 0: no waits; 1: the recorded waits; 2: half of them
};

inline constexpr double MAX_REPLAY_SPEED = 1000.0;

struct UsageError {
    std::string message;
};

// Reads the arguments after the program's name. Options may stand before or after the command.
std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments);

std::string HelpText();
std::string VersionText();

}  // namespace lunafer::cli
