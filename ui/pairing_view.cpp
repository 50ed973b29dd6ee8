#include "ui/pairing_view.h"

#include "ui/texts.h"

namespace lunafer {

PairingStateView MapPairingState(std::uint8_t code) {
    switch (code) {
        case 0:
            return {texts::DEFAULT, StateClass::Default};
        case 1:
        case 2:
            return {texts::PAIRING, StateClass::Pairing};
        case 3:
            return {texts::PAIRING_SUCCESSFUL, StateClass::Successful};
        case 10:
            return {texts::PAIRING_FAILED, StateClass::Failed};
        default:
            return {texts::DEFAULT, std::nullopt};
    }
}

ShownState KeyboardStateShown(std::uint8_t code, StateClass previousClass) {
    const PairingStateView view = MapPairingState(code);
    return {view.text, view.colourClass.value_or(previousClass)};
}

ShownState DongleStateShown(std::uint8_t code, std::uint8_t qualifier, StateClass previousClass) {
    const ShownState shown = KeyboardStateShown(code, previousClass);
    if (shown.colourClass == StateClass::Successful && qualifier == 0) {
        return {texts::DEFAULT, StateClass::Default};
    }
    return shown;
}

ShownStatus StatusShown(const PairingStatus& status, StateClass dongleBefore, StateClass keyboardBefore) {
    const ShownState dongle = DongleStateShown(status.dongleState, status.dongleQualifier, dongleBefore);
    const ShownState keyboard = KeyboardStateShown(status.keyboardState, keyboardBefore);
    return {
        {dongle.text, dongle.colourClass, FormatPairAddress(status.donglePar1), FormatPairAddress(status.donglePar2)},
        {keyboard.text, keyboard.colourClass, FormatPairAddress(status.keyboardPar1),
         FormatPairAddress(status.keyboardPar2)}};
}

ShownStatus PairingView::Apply(const PairingStatus& status) {
    const ShownStatus shown = StatusShown(status, dongle_, keyboard_);
    dongle_ = shown.dongle.colourClass;
    keyboard_ = shown.keyboard.colourClass;
    return shown;
}

}  // namespace lunafer
