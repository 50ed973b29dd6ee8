/*
 * Supplies the hidraw-based HID system and the advice shown when a device node refuses to open.
 * The advice is a function, so its text is built only for the path that failed.
 */
#include <string>

#include "app/cli/platform_hid.h"
#include "hid/linux/hidraw_system.h"
#include "hid/linux/interface_path.h"

namespace lunafer::cli {

std::unique_ptr<HidSystem> MakePlatformHidSystem() {
    // The open failure is told through the access advice below, not as a debug line.
    return std::make_unique<linux_hid::HidrawSystem>(nullptr);
}

AccessAdvice PlatformAccessAdvice() {
    return [](const std::string& path) {
        // Made a std::string so that it can be joined with the literals around it.
        const std::string rule(linux_hid::UDEV_RULE_NAME);
        return "Cannot open " + linux_hid::DevnodeOf(path) + ": permission denied.\n" + "  Install the udev rule " +
               rule + " (sudo cmake --install <build dir>, or copy res/linux/" + rule +
               " to /etc/udev/rules.d/),\n"
               "  then apply it: unplug the dongle and plug it in again, or run\n"
               "  sudo udevadm control --reload && sudo udevadm trigger\n"
               "  The rule gives access to the user logged in at the machine; elsewhere (over SSH) run as root.";
    };
}

}  // namespace lunafer::cli
