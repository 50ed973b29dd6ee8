#include "protocol/pairing_status.h"

#include "protocol/requests.h"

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

}  // namespace lunafer
