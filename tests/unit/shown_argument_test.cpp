// A user's argument as an error message shows it: no control character, no invalid UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "text/shown_argument.h"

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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownArgument(c.argument), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace lunafer
