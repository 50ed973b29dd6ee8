#pragma once

#include <string>
#include <string_view>

namespace lunafer::cli {

// A JSON string literal, quotes included, of a text that is already UTF-8 (the dongle's bytes
// were decoded once, by the program's DeviceTextRule; it never decodes them again): pure ASCII,
// every other character \uXXXX, so that no character of it acts on a terminal and a JSON reader
// gets every character back. Should the text not be valid UTF-8 after all (a path as the system
// gave it), its bytes are read as Latin-1, one character each, as TerminalText reads them.
// (The escapes for a terminal, a box and a debug line are text/shown_text.h's.)
std::string JsonString(std::string_view text);

}  // namespace lunafer::cli
