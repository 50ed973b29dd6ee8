#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hid/record/recording_event.h"

namespace lunafer::record {

// One line of the text format, without its line end.
std::string FormatLine(const Event& event);

// What one line of a file holds: an event, nothing (a comment or a blank line), or what is wrong
// with it. Pure; never reads past the line and never trusts a count in it.
struct Blank {};
struct LineError {
    std::string message;
};
using ParsedLine = std::variant<Event, Blank, LineError>;
ParsedLine ParseLine(std::string_view line);

// The dongle's conversation a line is marked with (its "@N" after the time), or 0; only looks,
// without checking the line. For passing over the other conversations' lines quickly.
std::uint32_t MarkedStream(std::string_view line);

// A path as one token: bytes outside printable ASCII, spaces and '%' become %XX.
std::string EscapePath(std::string_view path);
std::optional<std::string> UnescapePath(std::string_view token);

// Report bytes as two-digit lower-case hex separated by spaces.
std::string HexBytes(const HidReport& report, std::size_t count);

}  // namespace lunafer::record
