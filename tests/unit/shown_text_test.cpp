// The escapes for what a person reads: a user's argument as a message shows it (no control
// character, no invalid UTF-8, nothing that reorders or hides the message), a decoded text on a
// terminal, a debug line; one rule and one spelling for all.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/shown_text.h"
#include "text/utf8.h"

namespace lunafer {
namespace {

TEST(ShownArgumentTest, ControlCharactersAndInvalidBytesAreWrittenAsHex) {
    const struct {
        const char* name;
        std::string argument;
        std::string shown;
    } cases[] = {
        {"plain", "--bogus", "--bogus"},
        {"text beyond ASCII", "\xE6\x97\xA5\xE5\xBF\x97.csv", "\xE6\x97\xA5\xE5\xBF\x97.csv"},
        {"four-byte character", "\xF0\x9F\x94\x91", "\xF0\x9F\x94\x91"},
        {"escape sequence", "\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"carriage return", "ok\rUnknown", "ok\\x0DUnknown"},
        {"line end and tab", "a\nb\tc", "a\\x0Ab\\x09c"},
        {"first and last C0", std::string("\x01") + "\x1F", "\\x01\\x1F"},
        {"DEL", "x\x7Fy", "x\\x7Fy"},
        {"C1 in UTF-8: CSI and NEL",
         "\xC2\x9B"
         "31m\xC2\x85",
         "\\x9B31m\\x85"},
        {"C1 as a lone byte",
         "\x9B"
         "31m",
         "\\x9B31m"},
        {"invalid UTF-8 between valid", "a\xFF\xE6\x97\xA5\xC3", "a\\xFF\xE6\x97\xA5\\xC3"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"encoded surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"a backslash stays", "C:\\x1B", "C:\\x1B"},
        {"empty", "", ""},
        // A name that shows as "reportexe.hidrec" and turns the words after it around too.
        {"right-to-left override",
         "report\xE2\x80\xAE"
         "cerdih.exe",
         "report\\u202Ecerdih.exe"},
        {"isolates",
         "\xE2\x81\xA6"
         "a\xE2\x81\xA9",
         "\\u2066a\\u2069"},
        {"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
        {"line separator",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b"},
        {"zero-width space and byte-order mark",
         "\xEF\xBB\xBF"
         "a\xE2\x80\x8B",
         "\\uFEFFa\\u200B"},
        // Joiners shape words in many scripts and emoji: they stay.
        {"zero-width joiners", "\xE2\x80\x8C\xE2\x80\x8D", "\xE2\x80\x8C\xE2\x80\x8D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.name;
    }
}

TEST(ShownArgumentTest, WideArgumentsFollowTheSameRule) {
    const struct {
        const char* name;
        std::wstring argument;
        std::wstring shown;
    } cases[] = {
        {"plain", L"--record", L"--record"},
        {"text beyond ASCII", L"\u65E5\u5FD7.hidrec", L"\u65E5\u5FD7.hidrec"},
        {"escape sequence", L"\x1B[31mred", L"\\x1B[31mred"},
        {"carriage return and line end", L"a\r\nb", L"a\\x0D\\x0Ab"},
        {"DEL and C1", L"\x7F\x85\x9B", L"\\x7F\\x85\\x9B"},
        {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", L"\\uD800x"},
        {"right-to-left override", L"report\u202Ecerdih.exe", L"report\\u202Ecerdih.exe"},
        {"line separator and byte-order mark", L"a\u2028\uFEFF", L"a\\u2028\\uFEFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.name;
    }
}

// Every character the rule names, through every member of the family: each escapes it with the
// same spelling (the debug line, which is ASCII, escapes it byte by byte), and what the rule keeps,
// the terminal and the box keep.
TEST(ShownTextTest, EveryMemberEscapesTheSameCharacters) {
    const char32_t escaped[] = {0x00,   0x1B,   0x1F,   0x7F,   0x80,   0x9F,   0x061C, 0x200B, 0x200E, 0x200F, 0x2028,
                                0x2029, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};
    for (const char32_t c : escaped) {
        std::string utf8;
        AppendUtf8(utf8, c);
        char spelling[8];
        std::snprintf(spelling, sizeof spelling, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
        const std::string shown = "a" + std::string(spelling) + "b";
        EXPECT_EQ(ShownArgument("a" + utf8 + "b"), shown) << spelling;
        EXPECT_EQ(TerminalText("a" + utf8 + "b"), shown) << spelling;
        EXPECT_EQ(ShownArgument(L"a" + std::wstring(1, static_cast<wchar_t>(c)) + L"b"),
                  std::wstring(shown.begin(), shown.end()))
            << spelling;
        EXPECT_TRUE(EscapedWhenShown(c)) << spelling;
        for (const char byte : EscapedLine("a" + utf8 + "b")) {
            EXPECT_TRUE(IsPrintableAscii(static_cast<unsigned char>(byte))) << spelling;
        }
    }
    const char32_t kept[] = {0x20, 0x7E, 0xA0, 0xE9, 0x05D0, 0x200C, 0x200D, 0x2060, 0x4E2D, 0xFF1D, 0x1F511};
    for (const char32_t c : kept) {
        std::string utf8;
        AppendUtf8(utf8, c);
        EXPECT_EQ(ShownArgument(utf8), utf8) << static_cast<unsigned>(c);
        EXPECT_EQ(TerminalText(utf8), utf8) << static_cast<unsigned>(c);
        EXPECT_FALSE(EscapedWhenShown(c)) << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace lunafer
