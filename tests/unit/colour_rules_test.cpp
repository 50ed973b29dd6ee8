#include <gtest/gtest.h>

#include "ui/colour_rules.h"
#include "ui/resource_ids.h"

namespace lunafer {
namespace {

TEST(ColourRulesTest, ColourValuesHoldRedInTheLowByte) {
    EXPECT_EQ(colours::OLIVE, 0x8080u);
    EXPECT_EQ(colours::DARK_GREEN, 0x8000u);
    EXPECT_EQ(colours::GREEN, 0xC800u);
    EXPECT_EQ(colours::RED, 0xC8u);
    EXPECT_EQ(colours::BLUE, 0xC80000u);
}

TEST(ColourRulesTest, StatusLineFollowsTheConnectedFlag) {
    EXPECT_EQ(ControlTextColour(IDC_CONN_STATUS, false, 0, 0), colours::RED);
    EXPECT_EQ(ControlTextColour(IDC_CONN_STATUS, true, 0, 0), colours::DARK_GREEN);
}

TEST(ColourRulesTest, AddressColoursAreFixedWhateverTheState) {
    for (bool connected : {false, true}) {
        for (int cls : {0, 3, 7}) {
            EXPECT_EQ(ControlTextColour(IDC_DONGLE_PAR1, connected, cls, cls), colours::GREEN);
            EXPECT_EQ(ControlTextColour(IDC_KEYBOARD_PAR2, connected, cls, cls), colours::GREEN);
            EXPECT_EQ(ControlTextColour(IDC_DONGLE_PAR2, connected, cls, cls), colours::BLUE);
            EXPECT_EQ(ControlTextColour(IDC_KEYBOARD_PAR1, connected, cls, cls), colours::BLUE);
        }
    }
}

TEST(ColourRulesTest, StateTextsTakeTheColourOfTheirOwnClass) {
    const std::optional<ColorRef> byClass[] = {colours::BLACK, colours::OLIVE, colours::GREEN, colours::RED,
                                               std::nullopt};
    for (int cls = 0; cls <= 4; ++cls) {
        EXPECT_EQ(ControlTextColour(IDC_DONGLE_STATE, true, cls, 0), byClass[cls]) << cls;
        EXPECT_EQ(ControlTextColour(IDC_KEYBOARD_STATE, true, 0, cls), byClass[cls]) << cls;
    }
    EXPECT_EQ(ControlTextColour(IDC_DONGLE_STATE, true, -1, 0), std::nullopt);
}

TEST(ColourRulesTest, OtherControlsAndTheDialogKeepTheirColour) {
    for (int id : {0, -1, IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR, IDC_GET_HID_INFO}) {
        EXPECT_EQ(ControlTextColour(id, true, 1, 1), std::nullopt) << id;
    }
}

}  // namespace
}  // namespace lunafer
