/*
 * Turns a raw pairing-status reply into the texts and colour classes a user is shown.
 * ParsePairingStatus checks the report and copies out its fields; StatusShown then maps the two
 * state codes and formats the four addresses. Nothing is kept between calls, so the caller passes
 * in the classes shown before and carries the returned ones to the next call.
 */
#include "protocol/pairing_status.h"

#include "protocol/commands.h"

namespace lunafer {
namespace {

// Reverses the stored order: with lowest = 59, address[0] comes from reply[63] and address[4] from
// reply[59].
PairAddress TakeAddress(const HidReport& reply, std::size_t lowest) {
    PairAddress address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        address[i] = reply[lowest + address.size() - 1 - i];
    }
    return address;
}

}  // namespace

std::optional<PairingStatus> ParsePairingStatus(const HidReport& reply, int count) {
    // The length is tested first, so a short or failed read is rejected before its bytes are
    // looked at.
    if (count != static_cast<int>(HID_REPORT_SIZE) || reply[1] != CMD_PAIRING_STATUS) {
        return std::nullopt;
    }
    using namespace status_layout;
    PairingStatus status;
    status.donglePar1 = TakeAddress(reply, DONGLE_PAR1);
    status.donglePar2 = TakeAddress(reply, DONGLE_PAR2);
    status.dongleState = reply[DONGLE_STATE];
    status.keyboardPar1 = TakeAddress(reply, KEYBOARD_PAR1);
    status.keyboardPar2 = TakeAddress(reply, KEYBOARD_PAR2);
    status.keyboardState = reply[KEYBOARD_STATE];
    status.dongleQualifier = reply[DONGLE_QUALIFIER];
    return status;
}

std::string FormatPairAddress(const PairAddress& address) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(14);
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (i != 0) {
            text.push_back('-');
        }
        // High nibble first: 0xAB gives 'A', then 'B'. The shift and the mask keep both indexes
        // within 0..15.
        text.push_back(kDigits[address[i] >> 4]);
        text.push_back(kDigits[address[i] & 0x0F]);
    }
    return text;
}

PairingStateView MapPairingState(std::uint8_t code) {
    switch (code) {
        case 0:
            return {TEXT_DEFAULT, STATE_CLASS_DEFAULT};
        case 1:
        case 2:
            return {TEXT_PAIRING, STATE_CLASS_PAIRING};
        case 3:
            return {TEXT_PAIRING_SUCCESSFUL, STATE_CLASS_SUCCESSFUL};
        case 10:
            return {TEXT_PAIRING_FAILED, STATE_CLASS_FAILED};
        default:
            return {TEXT_DEFAULT, std::nullopt};
    }
}

// An unknown code such as 7 with previousClass 1 gives "Default" in class 1, while code 0 gives
// the same text in class 0.
ShownState KeyboardStateShown(std::uint8_t code, int previousClass) {
    const PairingStateView view = MapPairingState(code);
    return {view.text, view.colourClass.value_or(previousClass)};
}

ShownState DongleStateShown(std::uint8_t code, std::uint8_t qualifier, int previousClass) {
    const ShownState shown = KeyboardStateShown(code, previousClass);
    // Code 3 with qualifier 0 is shown like code 0; with a nonzero qualifier the success stands.
    if (shown.colourClass == STATE_CLASS_SUCCESSFUL && qualifier == 0) {
        return {TEXT_DEFAULT, STATE_CLASS_DEFAULT};
    }
    return shown;
}

ShownStatus StatusShown(const PairingStatus& status, int dongleClassBefore, int keyboardClassBefore) {
    const ShownState dongle = DongleStateShown(status.dongleState, status.dongleQualifier, dongleClassBefore);
    const ShownState keyboard = KeyboardStateShown(status.keyboardState, keyboardClassBefore);
    return {
        {dongle.text, dongle.colourClass, FormatPairAddress(status.donglePar1), FormatPairAddress(status.donglePar2)},
        {keyboard.text, keyboard.colourClass, FormatPairAddress(status.keyboardPar1),
         FormatPairAddress(status.keyboardPar2)}};
}

}  // namespace lunafer
