#include <gtest/gtest.h>

#include "text/device_text.h"

namespace lunafer {
namespace {

std::u32string Latin1(std::string_view bytes) {
    std::u32string text;
    for (char b : bytes) {
        text.push_back(static_cast<unsigned char>(b));
    }
    return text;
}

TEST(DecodeDeviceTextTest, ValidUtf8ReadsAsUtf8AndAnythingElseKeepsEveryByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"ascii", "FW1.2.1.8", U"FW1.2.1.8"},
        {"two-byte", "caf\xC3\xA9", U"caf\u00E9"},
        {"three-byte", "\xE4\xB8\xAD", U"\u4E2D"},
        {"four-byte", "\xF0\x9F\x94\x91", U"\U0001F511"},
        {"leading BOM is a character", "\xEF\xBB\xBFX", U"\uFEFFX"},
        {"GBK is not UTF-8", "\xB0\xA1\xD7\xE9", Latin1("\xB0\xA1\xD7\xE9")},
        {"overlong", "\xC0\xAF", Latin1("\xC0\xAF")},
        {"surrogate", "\xED\xA0\x80", Latin1("\xED\xA0\x80")},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Latin1("\xF4\x90\x80\x80")},
        {"cut short at the end", "ok\xE4\xB8", Latin1("ok\xE4\xB8")},
        {"empty", "", U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDeviceText(c.bytes), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace lunafer
