#include "protocol/requests.h"

namespace lunafer {

HidReport BuildGetInfoRequest() {
    return MakeOutputReport(CMD_GET_INFO);
}

HidReport BuildPairingStatusRequest() {
    return MakeOutputReport(CMD_PAIRING_STATUS);
}

HidReport BuildEnterPairingRequest() {
    return MakeOutputReport(CMD_ENTER_PAIRING, {0x03, 0x00, 0x00});
}

HidReport BuildChangePairAddrRequest() {
    return MakeOutputReport(CMD_CHANGE_PAIR_ADDR, {0x03, 0x02, 0x63});
}

}  // namespace lunafer
