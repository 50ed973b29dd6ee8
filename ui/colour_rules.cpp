#include "ui/colour_rules.h"

#include "ui/resource_ids.h"

namespace lunafer {

std::optional<ColorRef> StateClassColour(int colourClass) {
    switch (colourClass) {
        case 0:
            return colours::BLACK;
        case 1:
            return colours::OLIVE;
        case 2:
            return colours::GREEN;
        case 3:
            return colours::RED;
        default:
            return std::nullopt;
    }
}

ColorRef WithContrast(ColorRef colour, Contrast contrast) {
    struct Row {
        ColorRef colour, onLight, onDark;
    };
    // Darkened (every component by one factor) or lightened (each mixed with white by one share)
    // to just past 4.5:1, so that the hue stays; a colour that reaches it already stays itself.
    static constexpr Row kRows[] = {
        {colours::BLACK, colours::BLACK, Rgb(255, 255, 255)},
        {colours::OLIVE, Rgb(111, 111, 0), Rgb(159, 159, 61)},
        {colours::DARK_GREEN, colours::DARK_GREEN, Rgb(89, 172, 89)},
        {colours::GREEN, Rgb(0, 126, 0), colours::GREEN},
        {colours::RED, colours::RED, Rgb(227, 125, 125)},
        {colours::BLUE, colours::BLUE, Rgb(146, 146, 231)},
    };
    for (const Row& row : kRows) {
        if (row.colour == colour) {
            switch (contrast) {
                case Contrast::Default:
                    return colour;
                case Contrast::MoreOnLight:
                    return row.onLight;
                case Contrast::MoreOnDark:
                    return row.onDark;
            }
        }
    }
    return colour;
}

std::optional<ColorRef> ControlTextColour(int controlId, bool connected, int dongleStateClass, int keyboardStateClass) {
    switch (controlId) {
        case IDC_CONN_STATUS:
            return connected ? colours::DARK_GREEN : colours::RED;
        case IDC_DONGLE_PAR1:
        case IDC_KEYBOARD_PAR2:
            return colours::GREEN;
        case IDC_DONGLE_PAR2:
        case IDC_KEYBOARD_PAR1:
            return colours::BLUE;
        case IDC_DONGLE_STATE:
            return StateClassColour(dongleStateClass);
        case IDC_KEYBOARD_STATE:
            return StateClassColour(keyboardStateClass);
        default:
            return std::nullopt;
    }
}

}  // namespace lunafer
