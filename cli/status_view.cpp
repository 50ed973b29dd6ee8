#include "cli/status_view.h"

namespace lunafer::cli {

StatusView StatusTracker::Apply(const PairingStatus& status) {
    StatusView view;
    view.dongle.par1 = FormatPairAddress(status.donglePar1);
    view.dongle.par2 = FormatPairAddress(status.donglePar2);
    const PairingStateView dongle = MapPairingState(status.dongleState);
    view.dongle.state = dongle.text;
    if (dongle.colourClass) {
        dongleClass_ = *dongle.colourClass;
    }
    if (dongleClass_ == STATE_CLASS_SUCCESSFUL && status.dongleQualifier == 0) {
        view.dongle.state = TEXT_DEFAULT;
        dongleClass_ = STATE_CLASS_DEFAULT;
    }
    view.dongle.colourClass = dongleClass_;

    view.keyboard.par1 = FormatPairAddress(status.keyboardPar1);
    view.keyboard.par2 = FormatPairAddress(status.keyboardPar2);
    const PairingStateView keyboard = MapPairingState(status.keyboardState);
    if (keyboard.colourClass) {
        keyboardClass_ = *keyboard.colourClass;
    }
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
