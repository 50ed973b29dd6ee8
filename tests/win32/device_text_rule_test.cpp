// lunaferctl.exe reads the dongle's bytes by the ANSI code page, as Lunafer.exe's window shows
// them, and not by the Linux rule.
#include <gtest/gtest.h>
#include <windows.h>

#include "cli/escaped_text.h"
#include "cli/platform/device_text_rule.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

TEST(DeviceTextRuleTest, BytesReadByTheAnsiCodePage) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the cases are written for code page 1252; this system has " << GetACP();
    }
    struct Case {
        const char* bytes;
        const char* terminal;
        const char* json;
    };
    const Case cases[] = {
        {"FW1.2", "FW1.2", "\"FW1.2\""},
        // 0x80 is the euro sign in 1252 (a C1 control by the Linux rule).
        {"\x80 5", "\xe2\x82\xac 5", "\"\\u20ac 5\""},
        // Valid UTF-8 is still read byte by byte, as the window reads it.
        {"\xc3\xa9", "\xc3\x83\xc2\xa9", "\"\\u00c3\\u00a9\""},
        {"a\x1b[2J", "a\\x1B[2J", "\"a\\u001b[2J\""},
    };
    const DeviceTextRule rule = PlatformDeviceTextRule();
    for (const Case& c : cases) {
        const std::string text = rule(DeviceBytes(c.bytes));
        EXPECT_EQ(TerminalText(text), c.terminal) << c.bytes;
        EXPECT_EQ(JsonString(text), c.json) << c.bytes;
    }
}

}  // namespace
}  // namespace lunafer::cli
