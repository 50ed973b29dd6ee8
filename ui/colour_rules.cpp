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
