#include <gtest/gtest.h>

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

namespace lunafer {
namespace {

TEST(DialogUnitsTest, BaseUnitsAreTheRoundedAverageLetterWidth) {
    // 52 letters 312 px wide: 6 px each; 338 px: 6.5, which rounds up to 7.
    EXPECT_EQ(BaseUnitsFromLetters(312, 13).charWidth, 6);
    EXPECT_EQ(BaseUnitsFromLetters(338, 13).charWidth, 7);
    EXPECT_EQ(BaseUnitsFromLetters(337, 13).charWidth, 6);
    EXPECT_EQ(BaseUnitsFromLetters(338, 13).charHeight, 13);
}

TEST(DialogUnitsTest, MulDivRoundsHalvesAwayFromZero) {
    const struct {
        int a, b, c, result;
    } cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 6, 4, 11},
                 {1, 1, 3, 0}, {2, 1, 3, 1},   {1, 1, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(DialogUnitsTest, TheMainWindowAtTheClassicBaseUnits) {
    // 6 x 13 pixels per base unit pair (a 9-point face at 96 dpi): the window is 552 x 398.
    const DialogBaseUnits units{6, 13};
    const DialogTemplate& dialog = MainDialogTemplate();
    const PixelRect window = DialogUnitsToPixels(units, 0, 0, dialog.width, dialog.height);
    EXPECT_EQ(window.width, 552);
    EXPECT_EQ(window.height, 398);
    const PixelRect status = DialogUnitsToPixels(units, 101, 46, 126, 8);
    EXPECT_EQ(status.x, 152);  // 151.5 rounds away from zero
    EXPECT_EQ(status.y, 75);   // 74.75
    EXPECT_EQ(status.width, 189);
    EXPECT_EQ(status.height, 13);
}

}  // namespace
}  // namespace lunafer
