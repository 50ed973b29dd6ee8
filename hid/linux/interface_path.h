#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lunafer::linux_hid {

// What identifies a hidraw interface.
struct InterfaceIds {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::optional<int> interfaceNumber;  // absent for a device without USB interfaces
};

// The path of a hidraw interface in the form the path rule reads: the node, then the ids as
// lower-case hex, e.g. "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02".
std::string BuildInterfacePath(std::string_view devnode, const InterfaceIds& ids);

// The node of a path made by BuildInterfacePath.
std::string DevnodeOf(std::string_view path);

// Vendor and product from a HID device's HID_ID property ("0003:00001FC9:0000E8D8").
std::optional<InterfaceIds> ParseHidId(std::string_view hidId);

// The interface number from the "inputN" suffix of a HID_PHYS property
// ("usb-0000:00:14.0-2/input2"); none when there is no such suffix.
std::optional<int> InterfaceFromHidPhys(std::string_view hidPhys);

// The interface number from a USB interface's bInterfaceNumber attribute (two hex digits).
std::optional<int> ParseInterfaceNumber(std::string_view attribute);

}  // namespace lunafer::linux_hid
