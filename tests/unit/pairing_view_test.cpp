#include <gtest/gtest.h>

#include <utility>

#include "ui/pairing_view.h"
#include "ui/texts.h"

namespace lunafer {
namespace {

TEST(MapPairingStateTest, KnownCodesHaveTextAndClass) {
    struct Case {
        std::uint8_t code;
        std::string_view text;
        int colourClass;
    };
    const Case cases[] = {
        {0, "Default", 0},           {1, "Pairing...", 1}, {2, "Pairing...", 1}, {3, "Pairing  Successful !", 2},
        {10, "Pairing  Faild !", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapPairingState(c.code), (PairingStateView{c.text, static_cast<StateClass>(c.colourClass)}))
            << int{c.code};
    }
}

TEST(MapPairingStateTest, UnknownCodesGiveDefaultAndNoClass) {
    for (int code = 0; code <= 255; ++code) {
        if (code <= 3 || code == 10) {
            continue;
        }
        EXPECT_EQ(MapPairingState(static_cast<std::uint8_t>(code)), (PairingStateView{"Default", std::nullopt}))
            << code;
    }
}

TEST(StateShownTest, QualifierAndKeptClassRules) {
    struct Case {
        const char* name;
        std::uint8_t code;
        std::uint8_t qualifier;
        int previousClass;
        std::pair<std::string_view, int> dongle;
        std::pair<std::string_view, int> keyboard;
    };
    const auto shown = [](std::pair<std::string_view, int> state) {
        return ShownState{state.first, static_cast<StateClass>(state.second)};
    };
    const Case cases[] = {
        {"success with qualifier", 3, 1, 0, {"Pairing  Successful !", 2}, {"Pairing  Successful !", 2}},
        {"success without qualifier", 3, 0, 1, {"Default", 0}, {"Pairing  Successful !", 2}},
        {"unknown code keeps the class", 7, 1, 1, {"Default", 1}, {"Default", 1}},
        {"kept success meets the qualifier", 9, 0, 2, {"Default", 0}, {"Default", 2}},
        {"failure ignores the qualifier", 10, 0, 2, {"Pairing  Faild !", 3}, {"Pairing  Faild !", 3}},
        {"pairing", 2, 0, 3, {"Pairing...", 1}, {"Pairing...", 1}},
    };
    for (const Case& c : cases) {
        const auto previous = static_cast<StateClass>(c.previousClass);
        EXPECT_EQ(DongleStateShown(c.code, c.qualifier, previous), shown(c.dongle)) << c.name;
        EXPECT_EQ(KeyboardStateShown(c.code, previous), shown(c.keyboard)) << c.name;
    }
}

PairingStatus Status(std::uint8_t dongle, std::uint8_t keyboard, std::uint8_t qualifier) {
    PairingStatus status;
    status.dongleState = dongle;
    status.keyboardState = keyboard;
    status.dongleQualifier = qualifier;
    status.donglePar1 = {0x12, 0x34, 0xAB, 0x05, 0x00};
    return status;
}

TEST(PairingViewTest, DongleSuccessWithoutQualifierReadsDefaultButKeyboardSuccessStays) {
    PairingView tracker;
    const ShownStatus view = tracker.Apply(Status(3, 3, 0));
    EXPECT_EQ(view.dongle.state, texts::DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, StateClass::Default);
    EXPECT_EQ(view.keyboard.state, texts::PAIRING_SUCCESSFUL);
    EXPECT_EQ(view.keyboard.colourClass, StateClass::Successful);
    EXPECT_EQ(view.dongle.par1, "12-34-AB-05-00");
}

TEST(PairingViewTest, UnknownCodeShowsDefaultAndKeepsThePreviousClass) {
    PairingView tracker;
    tracker.Apply(Status(10, 1, 1));
    const ShownStatus view = tracker.Apply(Status(7, 200, 1));
    EXPECT_EQ(view.dongle.state, texts::DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, StateClass::Failed);
    EXPECT_EQ(view.keyboard.state, texts::DEFAULT);
    EXPECT_EQ(view.keyboard.colourClass, StateClass::Pairing);
}

TEST(PairingViewTest, KeptSuccessClassStillFallsToDefaultWithoutQualifier) {
    PairingView tracker;
    tracker.Apply(Status(3, 0, 1));
    const ShownStatus view = tracker.Apply(Status(9, 0, 0));
    EXPECT_EQ(view.dongle.state, texts::DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, StateClass::Default);
}

}  // namespace
}  // namespace lunafer
