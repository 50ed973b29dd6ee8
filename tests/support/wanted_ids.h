#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include "hid/dongle_exchange.h"

namespace lunafer::testing {

// One of the wanted ids as sysfs and the interface paths write it: lower-case hex, no "0x".
inline std::string IdText(std::string_view wanted) {
    if (wanted.starts_with("0x") || wanted.starts_with("0X")) {
        wanted.remove_prefix(2);
    }
    std::string text;
    for (const char c : wanted) {
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
inline std::string WantedVidText() {
    return IdText(WANTED_VID);
}
inline std::string WantedPidText() {
    return IdText(WANTED_PID);
}

// The ids part of an interface path of the wanted device, e.g. "vid_1fc9&pid_e8d8&mi_02".
inline std::string WantedIds(int interface = 2) {
    const char digits[] = {static_cast<char>('0' + interface / 10), static_cast<char>('0' + interface % 10), '\0'};
    return "vid_" + WantedVidText() + "&pid_" + WantedPidText() + "&mi_" + digits;
}

// A hidraw node's path as the Linux adapter lists it, e.g. "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02".
inline std::string WantedHidrawPath(int node, int interface = 2) {
    return "/dev/hidraw" + std::to_string(node) + "#" + WantedIds(interface);
}

}  // namespace lunafer::testing
