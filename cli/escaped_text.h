#pragma once

#include <string>
#include <string_view>

namespace lunafer::cli {

// How the dongle's 8-bit texts become characters: the platform's rule, the one its window uses
// (lunafer::DecodeDeviceText on Linux, the ANSI code page on Windows). The composition root sets
// it once, before any command runs; until then it is the Linux rule.
using DeviceTextRule = std::u32string (*)(std::string_view bytes);
void SetDeviceTextRule(DeviceTextRule rule);

// For a terminal: UTF-8, with control characters written as \xNN, so a device cannot move the
// cursor or change the terminal.
std::string TerminalText(std::string_view bytes);

// A JSON string literal, quotes included; pure ASCII: every other character becomes \uXXXX.
std::string JsonString(std::string_view bytes);

}  // namespace lunafer::cli
