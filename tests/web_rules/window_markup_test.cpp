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

}  // namespace
}  // namespace lunafer::web
