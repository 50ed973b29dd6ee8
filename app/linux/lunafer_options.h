#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "options/option.h"
#include "stack/stack_options.h"

namespace lunafer::app {

// lunafer's own options, read from what QApplication left after taking Qt's (-platform, -style,
// ...). Portable: no Qt.
struct LunaferOptions {
    bool help = false;
    bool version = false;
    bool simulate = false;
    bool verbose = false;  // the dialog's debug lines on standard error
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;
    double replaySpeed = stack::DEFAULT_REPLAY_SPEED;
};

// Reads the arguments after the program's name. The error says what is wrong, and where to look.
std::variant<LunaferOptions, std::string> ParseLunaferOptions(std::span<const std::string_view> arguments);

std::string LunaferHelpText();

// lunafer's options, as it reads them and --help lists them; its man page is checked against them.
std::span<const options::Option> LunaferOptionTable();

}  // namespace lunafer::app
