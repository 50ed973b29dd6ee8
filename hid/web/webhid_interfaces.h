#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lunafer::web {

// What the browser says of one top-level collection of a granted HID interface.
struct WebHidCollection {
    std::uint16_t usagePage = 0;
    std::vector<std::uint8_t> outputReportIds;  // declared in it or in the collections inside it

    bool operator==(const WebHidCollection&) const = default;
};

// One HIDDevice object the browser gave the page: an interface of a USB device.
struct WebHidInterface {
    std::uint32_t number = 0;  // the page numbers HIDDevice objects in the order it first saw them
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<WebHidCollection> collections;

    bool operator==(const WebHidInterface&) const = default;
};

// The browser's form of the interface rule: WebHID gives no interface number, so the dongle's
// vendor interface is the one with a collection on a vendor-defined usage page (0xFF00 to 0xFFFF)
// that declares output report id 1, the id of every report the program writes.
bool IsVendorInterface(const WebHidInterface& iface);

// A path in the form the path rule reads: "webhid:N#vid_1fc9&pid_e8d8", with "&mi_02" only for
// the vendor interface, so that MatchDevicePath takes that one alone.
std::string InterfacePath(const WebHidInterface& iface);

// N of a path made by InterfacePath; nullopt for any other path.
std::optional<std::uint32_t> InterfaceNumber(std::string_view path);

// The page's listing as numbers: the interface count, then for each interface its number, vendor
// id, product id and collection count, and for each collection its usage page, its count of
// output report ids and the ids. Nullopt when the numbers do not hold that, or hold more than
// MAX_LISTED_INTERFACES interfaces, MAX_COLLECTIONS collections or MAX_REPORT_IDS ids of one.
inline constexpr std::size_t MAX_LISTED_INTERFACES = 64;
inline constexpr std::size_t MAX_COLLECTIONS = 64;
inline constexpr std::size_t MAX_REPORT_IDS = 256;
std::optional<std::vector<WebHidInterface>> DecodeListing(std::span<const std::int32_t> words);

}  // namespace lunafer::web
