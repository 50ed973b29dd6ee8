#pragma once

#include <functional>
#include <string_view>

#include "hid/hid_system.h"
#include "hid/linux/udev_ptr.h"

namespace lunafer::linux_hid {

// The udev rule that gives the logged-in user the dongle's hidraw node.
inline constexpr std::string_view UDEV_RULE_NAME = "60-lunafer.rules";

// The machine's hidraw interfaces, listed through libudev in udev's order, with paths the path rule
// reads (see BuildInterfacePath).
class HidrawSystem final : public HidSystem {
public:
    using Warning = std::function<void(std::string_view)>;

    // `warning` receives the advice about the udev rule when a node may not be opened.
    explicit HidrawSystem(Warning warning);

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    // Opens the node for reading and writing. A node that udev has only just made may not carry
    // the user's access yet: a refused open of such a node is tried again for about 300 ms.
    OpenResult Open(const std::string& path) override;

private:
    bool JustCreated(const std::string& devnode);

    UdevPtr udev_;
    Warning warning_;
};

}  // namespace lunafer::linux_hid
