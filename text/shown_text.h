#pragma once

#include <string>
#include <string_view>

namespace lunafer {

// Texts on their way to a person: a terminal, a message box, a debug line. One rule says which
// characters never go out raw (EscapedWhenShown), one spelling writes them (AppendEscape), and
// each member of the family below differs from the others only where its sink needs it. JSON has
// its own escape (cli/escaped_text.h), and a page's or window's control shows a device text as
// its own rule says.

// C0, DEL and C1: they move the cursor, change the terminal or start a line of their own.
bool IsControl(char32_t c);
// Unicode's bidi controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069): they
// reorder what follows them on the line, the program's own words included.
bool IsBidiControl(char32_t c);
// What a shown text never carries raw: the controls, the bidi controls, the zero-width space and
// no-break space (U+200B, U+FEFF), which hide a character, and the line and paragraph separators
// (U+2028, U+2029), which break a line for some readers and not for others.
bool EscapedWhenShown(char32_t c);
// Printable ASCII, U+0020 to U+007E: all that a sink that takes ASCII only is given raw.
bool IsPrintableAscii(char32_t c);

// The family's one spelling, upper-case hex: \xNN for a character below U+0100 (or a byte that
// is not part of valid UTF-8), \uNNNN for one above (the rule escapes nothing beyond U+FFFF).
void AppendEscape(std::string& out, char32_t c);
void AppendEscape(std::wstring& out, char32_t c);

// For a terminal or a box, what a user gave (an argument, a file's name) or a message that names
// it: valid UTF-8 is kept, each character EscapedWhenShown and each byte that is not part of
// valid UTF-8 is escaped, so that the user sees exactly what was given and the text cannot steer
// the terminal, start a line or reorder the message around it.
std::string ShownArgument(std::string_view utf8);
// The same rule for a wide (UTF-16 on Windows) text, for the Windows boxes; a lone surrogate is
// written \uXXXX.
std::wstring ShownArgument(std::wstring_view wide);

// For a terminal, a text that is already UTF-8 (the dongle's bytes were decoded once, by the
// program's DeviceTextRule; a path as the system gave it): the rule of ShownArgument. Should the
// text not be valid UTF-8 after all, its bytes are read as Latin-1 (DecodeDeviceText), one
// character each, as every sink of such a text reads it, so that the terminal, the CSV and JSON
// show the same characters.
std::string TerminalText(std::string_view text);

// For a debug line or a warning (diag::Write), whose sinks (standard error, Qt's log, the
// debugger output) may take nothing but ASCII: every byte outside printable ASCII is escaped,
// byte by byte, so that the line shows exactly the bytes that were handled.
std::string EscapedLine(std::string_view line);

}  // namespace lunafer
