#include <gtest/gtest.h>

#include "cli/escaped_text.h"
#include "cli/json_object.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    std::string json;
    std::string terminal;
};

class DeviceTextTest : public ::testing::TestWithParam<TextCase> {};

// JSON output is pure ASCII including its quotes; terminal text keeps printable characters as
// UTF-8 and shows a control such as 0x0A as the four characters \x0A.
TEST_P(DeviceTextTest, JsonIsEscapedAsciiAndTerminalTextHasNoControls) {
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
    EXPECT_EQ(TerminalText(GetParam().bytes), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceTextTest,
    ::testing::Values(
        TextCase{"Plain", "FW1.2,USB", "\"FW1.2,USB\"", "FW1.2,USB"},
        TextCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        TextCase{"ControlCharacters", std::string("\x1b[2J\n\t\x7f", 7), "\"\\u001b[2J\\n\\t\\u007f\"",
                 "\\x1B[2J\\x0A\\x09\\x7F"},
        // Not UTF-8: every byte is one Latin-1 character.
        TextCase{"HighBytesLatin1", "\xb5m \xe9t\xe9", "\"\\u00b5m \\u00e9t\\u00e9\"", "\xc2\xb5m \xc3\xa9t\xc3\xa9"},
        TextCase{"C1FromLatin1", "a\x85z", "\"a\\u0085z\"", "a\\x85z"},
        TextCase{"ValidUtf8", "\xe4\xb8\xad \xc3\xa9", "\"\\u4e2d \\u00e9\"", "\xe4\xb8\xad \xc3\xa9"},
        // Bidi controls, zero-width and line-separator characters: escaped as the controls are.
        TextCase{"BidiAndInvisible",
                 "a\xE2\x80\xAE"
                 "b\xE2\x81\xA6\xE2\x80\x8B\xE2\x80\xA8\xEF\xBB\xBF",
                 "\"a\\u202eb\\u2066\\u200b\\u2028\\ufeff\"", "a\\u202Eb\\u2066\\u200B\\u2028\\uFEFF"},
        TextCase{"AstralUsesSurrogatePair", "\xf0\x9f\x94\x91", "\"\\ud83d\\udd11\"", "\xf0\x9f\x94\x91"},
        // Overlong and surrogate encodings are not UTF-8, so the whole text reads as Latin-1.
        TextCase{"OverlongIsNotUtf8", "\xc0\xaf", "\"\\u00c0\\u00af\"", "\xc3\x80\xc2\xaf"},
        TextCase{"EncodedSurrogateIsNotUtf8", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\"", "\xc3\xad\xc2\xa0\\x80"},
        TextCase{"TruncatedSequence", "ok\xe4\xb8", "\"ok\\u00e4\\u00b8\"", "ok\xc3\xa4\xc2\xb8"}),
    [](const auto& p) { return p.param.name; });

TEST(JsonObjectTest, NestsObjectsAndArraysInOrder) {
    JsonObject inner;
    inner.Number("n", -3).Null("none");
    JsonObject json;
    // Members appear in call order, keys are escaped like values, and an object without members is
    // written as {}.
    json.Text("k\"ey", "v").Bool("b", false).Object("o", inner).Array("a", {inner, JsonObject{}});
    EXPECT_EQ(json.str(), R"({"k\"ey":"v","b":false,"o":{"n":-3,"none":null},"a":[{"n":-3,"none":null},{}]})");
}

}  // namespace
}  // namespace lunafer::cli
