#include "cli/status_view.h"

namespace lunafer::cli {

StatusView StatusTracker::Apply(const PairingStatus& status) {
    const StatusView view = StatusShown(status, dongleClass_, keyboardClass_);
    dongleClass_ = view.dongle.colourClass;
    keyboardClass_ = view.keyboard.colourClass;
    return view;
}

std::string_view ColourClassName(int colourClass) {
    switch (colourClass) {
        case STATE_CLASS_PAIRING:
            return "pairing";
        case STATE_CLASS_SUCCESSFUL:
            return "successful";
        case STATE_CLASS_FAILED:
            return "failed";
        default:
            return "default";
    }
}

}  // namespace lunafer::cli
