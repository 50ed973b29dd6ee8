#pragma once

#include <string>
#include <string_view>

namespace lunafer::cli {

// For a terminal: UTF-8, with control characters written as \xNN, so a device cannot move the
// cursor or change the terminal.
std::string TerminalText(std::string_view bytes);

// A JSON string literal, quotes included; pure ASCII: every other character becomes \uXXXX.
std::string JsonString(std::string_view bytes);

}  // namespace lunafer::cli
