#pragma once

#include <string>
#include <string_view>

namespace lunafer::cli {

// Bytes that come from the device or the system (identification texts, paths) are read as the
// window reads them: valid UTF-8 as UTF-8, anything else as Latin-1, one character per byte, so
// no byte is lost.
std::u32string DecodeDeviceText(std::string_view bytes);

// For a terminal: UTF-8, with control characters written as \xNN, so a device cannot move the
// cursor or change the terminal.
std::string TerminalText(std::string_view bytes);

// A JSON string literal, quotes included; pure ASCII: every other character becomes \uXXXX.
std::string JsonString(std::string_view bytes);

}  // namespace lunafer::cli
