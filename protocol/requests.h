#pragma once

#include <cstdint>

#include "protocol/hid_report.h"

namespace lunafer {

inline constexpr std::uint8_t CMD_GET_INFO = 0x0D;
inline constexpr std::uint8_t CMD_PAIRING_STATUS = 0x51;
inline constexpr std::uint8_t CMD_ENTER_PAIRING = 0x14;
inline constexpr std::uint8_t CMD_CHANGE_PAIR_ADDR = 0x50;

// The four requests; every click or tick sends exactly these 64 bytes.
HidReport BuildGetInfoRequest();
HidReport BuildPairingStatusRequest();
HidReport BuildEnterPairingRequest();    // 0x14 03 00 00
HidReport BuildChangePairAddrRequest();  // 0x50 03 02 63

}  // namespace lunafer
