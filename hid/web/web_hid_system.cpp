#include "hid/web/web_hid_system.h"

#include <array>

#include "hid/device_path.h"
#include "hid/dongle_exchange.h"
#include "hid/web/web_hid_device.h"
#include "hid/web/webhid_imports.h"
#include "hid/web/webhid_interfaces.h"

namespace lunafer::web {
namespace {

// Room for the most interfaces DecodeListing takes, each with a few collections.
constexpr int kListingWords = 16384;

OpenError OpenErrorOf(int code) {
    switch (-code) {
        case static_cast<int>(OpenError::NotFound):
            return OpenError::NotFound;
        case static_cast<int>(OpenError::PermissionDenied):
            return OpenError::PermissionDenied;
        case static_cast<int>(OpenError::Busy):
            return OpenError::Busy;
        default:
            return OpenError::Other;
    }
}

}  // namespace

WebHidSystem::WebHidSystem() {
    lunafer_hid_activate(1);
}

WebHidSystem::~WebHidSystem() {
    lunafer_hid_activate(0);
}

std::optional<std::vector<std::string>> WebHidSystem::ListInterfacePaths() {
    std::vector<std::int32_t> words(kListingWords);
    const int count = lunafer_hid_list(words.data(), kListingWords);
    if (count < 0 || count > kListingWords) {
        return std::nullopt;
    }
    const auto interfaces = DecodeListing(std::span(words.data(), static_cast<std::size_t>(count)));
    if (!interfaces) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    std::vector<std::uint32_t> dongles;
    vendorInterfaces_.clear();
    for (const WebHidInterface& iface : *interfaces) {
        paths.push_back(InterfacePath(iface));
        if (IsVendorInterface(iface)) {
            vendorInterfaces_.insert(iface.number);
            if (MatchDevicePath(paths.back(), WANTED_VID, WANTED_PID)) {
                dongles.push_back(iface.number);
            }
        }
    }
    lunafer_hid_dongles(dongles.data(), static_cast<int>(dongles.size()));
    return paths;
}

OpenResult WebHidSystem::Open(const std::string& path) {
    const std::optional<std::uint32_t> number = InterfaceNumber(path);
    if (!number || !vendorInterfaces_.contains(*number)) {
        return {nullptr, OpenError::NotFound};
    }
    const int handle = lunafer_hid_open(*number);
    if (handle <= 0) {
        return {nullptr, OpenErrorOf(handle)};
    }
    return {std::make_unique<WebHidDevice>(handle), OpenError::None};
}

}  // namespace lunafer::web
