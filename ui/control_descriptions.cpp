#include "ui/control_descriptions.h"

#include "ui/resource_ids.h"

namespace lunafer {

std::string_view ControlDescription(int controlId) {
    switch (controlId) {
        case IDC_CONN_STATUS:
            return "connection status";
        case IDC_INFO_LINE1:
            return "dongle identification, first line";
        case IDC_INFO_LINE2:
            return "dongle identification, second line";
        case IDC_DONGLE_STATE:
            return "dongle state";
        case IDC_DONGLE_PAR1:
            return "dongle PAR_1";
        case IDC_DONGLE_PAR2:
            return "dongle PAR_2";
        case IDC_KEYBOARD_STATE:
            return "keyboard state";
        case IDC_KEYBOARD_PAR1:
            return "keyboard PAR_1";
        case IDC_KEYBOARD_PAR2:
            return "keyboard PAR_2";
        default:
            return {};
    }
}

std::string_view ControlName(int controlId) {
    switch (controlId) {
        case IDC_CONN_STATUS:
            return "Connection status";
        case IDC_DONGLE_STATE:
            return "dongle";
        case IDC_KEYBOARD_STATE:
            return "keyboard";
        default:
            // The addresses and the identification lines: their descriptions name them whole.
            return ControlDescription(controlId);
    }
}

std::string SpokenText(int controlId, std::string_view text) {
    const std::string_view name = ControlName(controlId);
    if (name.empty()) {
        return std::string(text);
    }
    std::string spoken;
    spoken.reserve(name.size() + 2 + text.size());
    spoken.append(name).append(": ").append(text);
    return spoken;
}

}  // namespace lunafer
