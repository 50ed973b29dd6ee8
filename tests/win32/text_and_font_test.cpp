/*
 * Checks the conversions between the program's UTF-8 texts, the ANSI code page and UTF-16, and
 * then the making of a font from a size in tenths of a point. The font test works out heights for
 * given resolutions first, then makes a real font and reads its properties back from GDI.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "hid/win32/wide_text.h"
#include "ui/texts.h"
#include "ui/win32/point_font.h"

namespace lunafer::win32 {
namespace {

TEST(TextEncodingTest, TheProgramsTextsReachTheWindowsAsUtf16) {
    EXPECT_EQ(Utf8ToWide(texts::ABOUT_MENU_ENTRY), L"\u5173\u4e8e Lunafer(&A)...");
    EXPECT_EQ(Utf8ToWide(texts::STATUS_FONT_FACE), L"\u5fae\u8f6f\u96c5\u9ed1");
    // The three UTF-8 bytes EF BC 9A become the one UTF-16 unit FF1A.
    EXPECT_EQ(Utf8ToWide("PAR_1\xEF\xBC\x9A"), L"PAR_1\uFF1A");
    EXPECT_EQ(WideToUtf8(Utf8ToWide(texts::INFO_WRITE_FAILED)), texts::INFO_WRITE_FAILED);
    EXPECT_EQ(Utf8ToWide(""), L"");
}

// The dongle's bytes go through the ANSI code page: every byte becomes a character, whatever it is.
TEST(TextEncodingTest, TheDonglesBytesAreDecodedWithTheAnsiCodePage) {
    const std::string bytes = "Lunafer Dongle,USB,2.4G,HID,20220310,FW1.1.0.7";
    EXPECT_EQ(AnsiToWide(bytes), std::wstring(bytes.begin(), bytes.end()));

    const std::string high = "\xC4\xE3\xBA\xC3";
    wchar_t expected[8] = {};
    // The expectation comes from the system's own code page, so the test holds on any locale:
    // these four bytes are two characters in code page 936 but four in 1252.
    const int chars = MultiByteToWideChar(CP_ACP, 0, high.data(), 4, expected, 8);
    EXPECT_EQ(AnsiToWide(high), std::wstring(expected, static_cast<std::size_t>(chars)));
}

TEST(PointFontTest, NinePointsAtTheScreensResolution) {
    struct Case {
        int tenths, logPixelsY, height;
    };
    // The heights are minus tenths * resolution / 720: 90 * 96 / 720 is 12, and 100 * 96 / 720 is
    // 13.3, rounded to 13.
    for (const Case& c : {Case{90, 96, -12}, Case{90, 120, -15}, Case{90, 144, -18}, Case{100, 96, -13}}) {
        EXPECT_EQ(PointFontHeight(c.tenths, c.logPixelsY), c.height) << c.tenths << " at " << c.logPixelsY;
    }

    HFONT font = CreatePointFont(90, texts::STATUS_FONT_FACE);
    ASSERT_NE(font, nullptr);
    LOGFONTW made{};
    ASSERT_EQ(GetObjectW(font, sizeof(made), &made), static_cast<int>(sizeof(made)));
    EXPECT_STREQ(made.lfFaceName, L"\u5fae\u8f6f\u96c5\u9ed1");
    EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(made.lfWeight, 0);
    // Only the sign is checked, because the size depends on the screen's resolution.
    EXPECT_LT(made.lfHeight, 0);
    DeleteObject(font);
}

}  // namespace
}  // namespace lunafer::win32
