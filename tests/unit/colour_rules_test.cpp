#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/support/contrast_ratio.h"
#include "ui/colour_rules.h"
#include "ui/dialog_template.h"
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

// WCAG 2's relative luminance and contrast ratio.
double Luminance(ColorRef c) {
    return testing::RelativeLuminance(RedOf(c), GreenOf(c), BlueOf(c));
}

double ContrastRatio(ColorRef a, ColorRef b) {
    return testing::ContrastOfLuminances(Luminance(a), Luminance(b));
}

// The hue in degrees; -1 for a grey.
double Hue(ColorRef c) {
    const double r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high == low) {
        return -1;
    }
    const double d = high - low;
    const double h = high == r ? std::fmod((g - b) / d + 6, 6) : high == g ? (b - r) / d + 2 : (r - g) / d + 4;
    return h * 60;
}

// Every colour the window's rules can give, over every control and state.
std::set<ColorRef> RuleColours() {
    std::set<ColorRef> found;
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        for (bool connected : {false, true}) {
            for (int cls = 0; cls <= 3; ++cls) {
                if (const auto colour = ControlTextColour(control.id, connected, cls, cls)) {
                    found.insert(*colour);
                }
            }
        }
    }
    return found;
}

TEST(ColourRulesTest, MoreContrastKeepsEachHueAndReachesFourAndAHalfToOne) {
    const ColorRef windowGrey = Rgb(240, 240, 240);
    // The darkest and the lightest backgrounds of the dark high-contrast themes.
    const ColorRef darkBackgrounds[] = {Rgb(0, 0, 0), Rgb(32, 32, 32), Rgb(45, 50, 54)};
    const std::set<ColorRef> colours = RuleColours();
    ASSERT_EQ(colours.size(), 6u);
    for (ColorRef colour : colours) {
        EXPECT_EQ(WithContrast(colour, Contrast::Default), colour);
        const ColorRef onLight = WithContrast(colour, Contrast::MoreOnLight);
        EXPECT_GE(ContrastRatio(onLight, windowGrey), 4.5) << std::hex << colour;
        EXPECT_NEAR(Hue(onLight), Hue(colour), 1.0) << std::hex << colour;
        if (ContrastRatio(colour, windowGrey) >= 4.5) {
            EXPECT_EQ(onLight, colour) << "a colour that reaches it stays: " << std::hex << colour;
        }
        const ColorRef onDark = WithContrast(colour, Contrast::MoreOnDark);
        for (ColorRef background : darkBackgrounds) {
            EXPECT_GE(ContrastRatio(onDark, background), 4.5) << std::hex << colour << " on " << background;
        }
        if (colour != colours::BLACK) {
            EXPECT_NEAR(Hue(onDark), Hue(colour), 1.0) << std::hex << colour;
        }
    }
    // The two that fall short on the window's grey today: the success green and the olive.
    EXPECT_LT(ContrastRatio(colours::GREEN, windowGrey), 4.5);
    EXPECT_LT(ContrastRatio(colours::OLIVE, windowGrey), 4.5);
}

}  // namespace
}  // namespace lunafer
