#pragma once

#include <cstdint>
#include <set>

#include "hid/hid_system.h"

namespace lunafer::web {

// The HID system of the page: the interfaces the user granted the page (navigator.hid's
// getDevices()), with the paths InterfacePath gives them. While it exists, the page posts the
// browser's connect and disconnect events to the window as arrivals and removals. Each listing
// tells the page which interfaces are dongles (by the path rule), for its notices and menu.
class WebHidSystem final : public HidSystem {
public:
    WebHidSystem();
    ~WebHidSystem() override;
    WebHidSystem(const WebHidSystem&) = delete;
    WebHidSystem& operator=(const WebHidSystem&) = delete;

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    // Opens only what the last listing called the vendor interface: never a keyboard's interface.
    OpenResult Open(const std::string& path) override;

private:
    std::set<std::uint32_t> vendorInterfaces_;  // numbers, as of the last listing
};

}  // namespace lunafer::web
