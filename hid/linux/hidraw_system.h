#pragma once

#include <string>
#include <string_view>

#include "hid/hid_system.h"
#include "hid/linux/udev_ptr.h"

namespace lunafer::linux_hid {

// The udev rule that gives the logged-in user the dongle's hidraw node.
inline constexpr std::string_view UDEV_RULE_NAME = "60-lunafer.rules";

// What every program says of a node that may not be opened: which rule to install, and how.
std::string UdevRuleAdvice(std::string_view devnode);

// The machine's hidraw interfaces, listed through libudev in udev's order, with paths the path rule
// reads (see BuildInterfacePath).
class HidrawSystem final : public HidSystem {
public:
    HidrawSystem();

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    // Opens the node for reading and writing. A node that udev has only just made may not carry
    // the user's access yet: a refused open of such a node is tried again for about 300 ms. A
    // refusal then is a warning (lunafer.hid) with UdevRuleAdvice.
    OpenResult Open(const std::string& path) override;

private:
    bool JustCreated(const std::string& devnode);

    UdevPtr udev_;
};

}  // namespace lunafer::linux_hid
