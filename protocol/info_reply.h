#pragma once

#include "protocol/hid_report.h"
#include "text/device_bytes.h"

namespace lunafer {

inline constexpr std::size_t INFO_TEXT_FIRST = 6;
inline constexpr std::size_t INFO_TEXT_MAX = 50;  // positions 6..55

struct CapabilityFlags {
    bool statusPolling = false;
    bool addressChange = false;
    friend bool operator==(const CapabilityFlags&, const CapabilityFlags&) = default;
};

// The 8-bit text at positions 6..55, up to the first zero byte. Bytes are kept as they are:
// the window decodes them with the system's 8-bit encoding.
DeviceBytes ExtractInfoText(const HidReport& reply);

// Firmware capabilities read from the first information reply: the bytes 5, 7 and 8 places after
// the fifth comma in positions 6..55 (a zero byte does not end the count).
CapabilityFlags ParseCapabilityFlags(const HidReport& reply);

}  // namespace lunafer
