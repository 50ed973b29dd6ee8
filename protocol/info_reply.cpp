#include "protocol/info_reply.h"

#include <string>
#include <utility>

namespace lunafer {

DeviceBytes ExtractInfoText(const HidReport& reply) {
    std::string text;
    for (std::size_t at = INFO_TEXT_FIRST; at < INFO_TEXT_FIRST + INFO_TEXT_MAX; ++at) {
        if (reply[at] == 0x00) {
            break;
        }
        text.push_back(static_cast<char>(reply[at]));
    }
    return DeviceBytes(std::move(text));
}

CapabilityFlags ParseCapabilityFlags(const HidReport& reply) {
    constexpr std::uint8_t kComma = 0x2C;
    int commas = 0;
    for (std::size_t at = INFO_TEXT_FIRST; at < INFO_TEXT_FIRST + INFO_TEXT_MAX; ++at) {
        if (reply[at] != kComma || ++commas != 5) {
            continue;
        }
        // at <= 55, so at + 8 <= 63 stays inside the report.
        CapabilityFlags flags;
        flags.statusPolling = reply[at + 5] >= '2';
        flags.addressChange = reply[at + 7] > '0' || reply[at + 8] > '7';
        return flags;
    }
    return {};
}

}  // namespace lunafer
