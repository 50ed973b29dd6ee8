#include "cli/status_view.h"

namespace lunafer::cli {

StatusView StatusTracker::Apply(const PairingStatus& status) {
    StatusView view;
    view.dongle.par1 = FormatPairAddress(status.donglePar1);
    view.dongle.par2 = FormatPairAddress(status.donglePar2);
    const ShownState dongle = DongleStateShown(status.dongleState, status.dongleQualifier, dongleClass_);
    dongleClass_ = dongle.colourClass;
    view.dongle.state = dongle.text;
    view.dongle.colourClass = dongleClass_;

    view.keyboard.par1 = FormatPairAddress(status.keyboardPar1);
    view.keyboard.par2 = FormatPairAddress(status.keyboardPar2);
    const ShownState keyboard = KeyboardStateShown(status.keyboardState, keyboardClass_);
    keyboardClass_ = keyboard.colourClass;
    view.keyboard.state = keyboard.text;
    view.keyboard.colourClass = keyboardClass_;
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
