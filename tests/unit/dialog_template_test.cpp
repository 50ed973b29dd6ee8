#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/dialog_template.h"
#include "ui/minimised_icon.h"
#include "ui/resource_ids.h"

namespace lunafer {
namespace {

TEST(MainDialogTemplateTest, HoldsTwentyControlsWithUniqueAddressedIds) {
    const DialogTemplate& dialog = MainDialogTemplate();
    ASSERT_EQ(dialog.controls.size(), 20u);
    std::set<int> ids;
    int labels = 0;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == -1) {
            ++labels;
            EXPECT_TRUE(control.name.empty());
        } else {
            EXPECT_TRUE(ids.insert(control.id).second) << control.id;
        }
    }
    EXPECT_EQ(labels, 8);
    EXPECT_EQ(dialog.style, 0x90CC0048u);
    EXPECT_EQ(dialog.exStyle, 0x00040000u);
    EXPECT_EQ(dialog.width, 368);
    EXPECT_EQ(dialog.height, 245);
}

TEST(MainDialogTemplateTest, LabelsUseFullWidthColonsAndTheSeparatorIsCentred) {
    const DialogTemplate& dialog = MainDialogTemplate();
    EXPECT_EQ(dialog.controls[1].text, "Connection status\xEF\xBC\x9A");  // U+FF1A
    EXPECT_EQ(dialog.controls[6].text, "dongle \xEF\xBC\x9A");
    EXPECT_EQ(dialog.controls[11].text, "keyboard \xEF\xBC\x9A");
    const ControlTemplate& separator = dialog.controls[7];
    EXPECT_EQ(separator.kind, ControlKind::CentredText);
    EXPECT_EQ(separator.style, 0x50020001u);
    EXPECT_EQ(separator.text, std::string(94, '-'));
}

TEST(MainDialogTemplateTest, ControlsSitWhereTheWindowShowsThem) {
    struct Case {
        int id;
        int x, y, w, h;
        const char* text;
        std::uint32_t style;
    };
    const Case cases[] = {
        {IDC_GET_HID_INFO, 223, 14, 119, 14, "get Hid info", 0x50010000},
        {IDC_CONN_STATUS, 101, 46, 126, 8, "Default", 0x50020000},
        {IDC_ENTER_PAIRING, 249, 102, 81, 14, "Enter pairing mode", 0x50010000},
        {IDC_DONGLE_STATE, 74, 103, 122, 10, "Default", 0x50020000},
        {IDC_KEYBOARD_STATE, 78, 174, 168, 10, "Default", 0x50020000},
        {IDC_KEYBOARD_PAR2, 75, 209, 130, 10, "Default", 0x50020000},
        {IDC_CHANGE_PAIR_ADDR, 242, 182, 86, 30, "Change pairing address", 0x50010000},
    };
    for (const Case& c : cases) {
        const ControlTemplate* control = FindControl(MainDialogTemplate(), c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->x, c.x);
        EXPECT_EQ(control->y, c.y);
        EXPECT_EQ(control->width, c.w);
        EXPECT_EQ(control->height, c.h);
        EXPECT_EQ(control->text, c.text);
        EXPECT_EQ(control->style, c.style);
    }
    EXPECT_EQ(FindControl(MainDialogTemplate(), -1), nullptr);
    EXPECT_EQ(FindControl(MainDialogTemplate(), 4242), nullptr);
}

TEST(AboutBoxTemplateTest, IconTwoLinesAndOk) {
    const DialogTemplate& about = AboutBoxTemplate();
    EXPECT_EQ(about.caption, "关于 Lunafer");
    EXPECT_EQ(about.style, 0x80C800C8u);
    ASSERT_EQ(about.controls.size(), 4u);
    EXPECT_EQ(about.controls[0].iconResource, IDR_MAINFRAME);
    EXPECT_EQ(about.controls[1].text,
              "Lunafer\xEF\xBC\x8C"
              "1.0 版");  // U+FF0C
    EXPECT_EQ(about.controls[1].style, 0x50020080u);
    EXPECT_EQ(about.controls[3].id, 1);
    EXPECT_EQ(about.controls[3].text, "确定");
    EXPECT_EQ(about.controls[3].style, 0x50030001u);
}

TEST(MinimisedIconPositionTest, CentresAndTruncatesTowardZero) {
    EXPECT_EQ(MinimisedIconPosition(36, 36, 32, 32), (PixelPoint{2, 2}));
    EXPECT_EQ(MinimisedIconPosition(20, 32, 32, 32), (PixelPoint{-5, 0}));
    EXPECT_EQ(MinimisedIconPosition(160, 28, 32, 32), (PixelPoint{64, -1}));
}

}  // namespace
}  // namespace lunafer
