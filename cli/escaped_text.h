#pragma once

#include <string>
#include <string_view>

namespace lunafer::cli {

// lunaferctl's texts on their way out. Each takes text that is already UTF-8 (the dongle's bytes
// were decoded once, by the program's DeviceTextRule) and never decodes it again. Should a text
// not be valid UTF-8 after all (a path as the system gave it), its bytes are read as Latin-1, one
// character each, so that none is lost.

// For a terminal: UTF-8, with control characters written as \xNN, so a device cannot move the
// cursor or change the terminal.
std::string TerminalText(std::string_view text);

// A JSON string literal, quotes included; pure ASCII: every other character becomes \uXXXX.
std::string JsonString(std::string_view text);

}  // namespace lunafer::cli
