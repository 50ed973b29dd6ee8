#include <gtest/gtest.h>

#include <string>

#include "ui/dialog_template.h"
#include "ui/reading_order.h"
#include "ui/web/window_markup.h"

namespace lunafer::web {
namespace {

TEST(WindowMarkupTest, TextsAndValuesAreEscapedForHtml) {
    EXPECT_EQ(HtmlEscaped(R"(<b a="1" b='2'>&amp;</b>)"), "&lt;b a=&quot;1&quot; b=&#39;2&#39;&gt;&amp;amp;&lt;/b&gt;");
    EXPECT_EQ(HtmlEscaped("PAR_1："), "PAR_1：");
}

TEST(WindowMarkupTest, EveryControlIsWrittenOnceInReadingOrder) {
    const DialogTemplate& dialog = MainDialogTemplate();
    const std::string markup = ClientMarkup(dialog);
    std::size_t from = 0;
    for (std::size_t index : ReadingOrder(dialog)) {
        const std::string mark = "data-index=\"" + std::to_string(index) + "\"";
        const std::size_t at = markup.find(mark, from);
        ASSERT_NE(at, std::string::npos) << "control " << index << " in its place";
        EXPECT_EQ(markup.find(mark, at + 1), std::string::npos) << "control " << index << " once";
        from = at;
    }
    // The state texts stand alone by their party and are announced; the addresses are read when visited.
    EXPECT_NE(markup.find(R"(id="lf-control-1063" data-control-id="1063" data-index="10" data-du="74 103 122 10" )"
                          R"(aria-label="dongle" aria-live="off" data-announced>Default</output>)"),
              std::string::npos);
    EXPECT_EQ(markup.find(R"(<div class="client" data-du="0 0 368 245">)"), 0u);
    EXPECT_NE(markup.find(R"(aria-label="keyboard PAR_2" aria-live="off">Default</output>)"), std::string::npos);
    EXPECT_NE(
        markup.find(R"(role="separator" data-control-id="-1" data-index="7" data-du="20 154 185 8" data-text="---)"),
        std::string::npos);
}

TEST(WindowMarkupTest, ChineseTextsAreMarkedByTheirLanguage) {
    const struct {
        const char* text;
        bool chinese;
    } cases[] = {
        {"Default", false},
        {"PAR_1\xef\xbc\x9a", true},         // a fullwidth colon (U+FF1A)
        {"\xe9\x85\x8d\xe5\xaf\xb9", true},  // two ideographs
        {"\xe2\xba\x80", true},
        {"\xe2\xba\x7f", false},  // U+2E80; a broken sequence
        {"\xef\xbf\xaf", true},
        {"\xef\xbf\xb0", false},  // U+FFEF, U+FFF0
        {"\xe9\xbf\xbf", true},
        {"\xea\x80\x80", false},  // U+9FFF, U+A000
        {"caf\xc3\xa9", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsChineseText(c.text), c.chinese) << c.text;
    }
    const std::string markup = ClientMarkup(MainDialogTemplate());
    EXPECT_NE(markup.find(R"(data-du="25 46 58 8" lang="zh-CN">Connection status)"), std::string::npos);
    EXPECT_NE(markup.find(R"(aria-label="dongle" aria-live="off" data-announced>Default</output>)"), std::string::npos);
}

TEST(WindowMarkupTest, TheStyleSheetHasEveryRectangleInDialogUnitsOnce) {
    const DialogTemplate& dialog = MainDialogTemplate();
    const std::string style = ClientStyle(dialog);
    EXPECT_EQ(style.find(".window { --x: 0; --y: 0; --w: 368; --h: 245; }\n"), 0u);
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        const ControlTemplate& c = dialog.controls[index];
        const std::string rule = ".client > [data-index=\"" + std::to_string(index) +
                                 "\"] { --x: " + std::to_string(c.x) + "; --y: " + std::to_string(c.y) +
                                 "; --w: " + std::to_string(c.width) + "; --h: " + std::to_string(c.height) + "; }\n";
        const std::size_t at = style.find(rule);
        ASSERT_NE(at, std::string::npos) << rule;
        EXPECT_EQ(style.find(".client > [data-index=\"" + std::to_string(index) + "\"]", at + 1), std::string::npos);
    }
    // The status line's rule, written out.
    EXPECT_NE(style.find(R"(.client > [data-index="2"] { --x: 101; --y: 46; --w: 126; --h: 8; })"), std::string::npos);
}

}  // namespace
}  // namespace lunafer::web
