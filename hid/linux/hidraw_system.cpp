#include "hid/linux/hidraw_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "diag/log.h"
#include "hid/linux/hidraw_device.h"
#include "hid/linux/interface_path.h"
#include "hid/linux/open_error.h"

namespace lunafer::linux_hid {
namespace {

constexpr int OPEN_ATTEMPTS = 6;
constexpr auto OPEN_RETRY_PAUSE = std::chrono::milliseconds(60);
// udev gives the user's access while it processes the node's rules; a node initialised longer
// ago than this is refused for good.
constexpr unsigned long long FRESH_NODE_USEC = 2'000'000;

std::string_view Text(const char* value) {
    return value != nullptr ? std::string_view(value) : std::string_view();
}

std::optional<std::string> PathOf(udev_device* hidraw) {
    const char* devnode = udev_device_get_devnode(hidraw);
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (devnode == nullptr || hid == nullptr) {
        return std::nullopt;
    }
    std::optional<InterfaceIds> ids = ParseHidId(Text(udev_device_get_property_value(hid, "HID_ID")));
    if (!ids) {
        return std::nullopt;
    }
    if (udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(hid, "usb", "usb_interface")) {
        ids->interfaceNumber =
            ParseInterfaceNumber(Text(udev_device_get_sysattr_value(usbInterface, "bInterfaceNumber")));
    }
    if (!ids->interfaceNumber) {
        ids->interfaceNumber = InterfaceFromHidPhys(Text(udev_device_get_property_value(hid, "HID_PHYS")));
    }
    return BuildInterfacePath(devnode, *ids);
}

}  // namespace

std::string UdevRuleAdvice(std::string_view devnode) {
    const std::string rule(UDEV_RULE_NAME);
    return "Cannot open " + std::string(devnode) + ": permission denied. Install the udev rule " + rule +
           " (sudo cmake --install <build dir>, or copy res/linux/" + rule +
           " to /etc/udev/rules.d/), then apply it: unplug the dongle and plug it in again, or run sudo udevadm "
           "control --reload && sudo udevadm trigger. The rule gives access to the user logged in at the machine; "
           "elsewhere (over SSH) run as root.";
}

HidrawSystem::HidrawSystem() : udev_(udev_new()) {}

std::optional<std::vector<std::string>> HidrawSystem::ListInterfacePaths() {
    if (!udev_) {
        return std::nullopt;
    }
    const UdevEnumeratePtr enumerate(udev_enumerate_new(udev_.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const UdevDevicePtr device(udev_device_new_from_syspath(udev_.get(), udev_list_entry_get_name(entry)));
        if (!device) {
            continue;  // gone since the scan
        }
        if (std::optional<std::string> path = PathOf(device.get())) {
            diag::Debug(diag::Category::Hid, [&] { return "udev: hidraw node " + *path; });
            paths.push_back(std::move(*path));
        } else {
            diag::Debug(diag::Category::Hid, [&] {
                return "udev: " + std::string(Text(udev_list_entry_get_name(entry))) +
                       ": skipped, no node or no HID parent with readable ids (HID_ID)";
            });
        }
    }
    return paths;
}

OpenResult HidrawSystem::Open(const std::string& path) {
    const std::string devnode = DevnodeOf(path);
    for (int attempt = 1;; ++attempt) {
        // Non-blocking: reads wait in poll() with their time-out, never in read().
        const int fd = ::open(devnode.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            return {std::make_unique<HidrawDevice>(fd), OpenError::None};
        }
        const int error = errno;
        diag::Debug(diag::Category::Hid, [&] {
            return "open(" + devnode + "): " + std::strerror(error) + " (errno " + std::to_string(error) + ")";
        });
        if (error == EACCES && attempt < OPEN_ATTEMPTS && JustCreated(devnode)) {
            diag::Debug(diag::Category::Hid,
                        [&] { return devnode + " is new: udev may not have given access yet; trying again"; });
            std::this_thread::sleep_for(OPEN_RETRY_PAUSE);
            continue;
        }
        const OpenError reason = OpenErrorFromErrno(error);
        if (reason == OpenError::PermissionDenied) {
            diag::Warning(diag::Category::Hid, UdevRuleAdvice(devnode));
        }
        return {nullptr, reason};
    }
}

bool HidrawSystem::JustCreated(const std::string& devnode) {
    struct stat status {};
    if (!udev_ || ::stat(devnode.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    const UdevDevicePtr device(udev_device_new_from_devnum(udev_.get(), 'c', status.st_rdev));
    if (!device) {
        return false;
    }
    return udev_device_get_is_initialized(device.get()) == 0 ||
           udev_device_get_usec_since_initialized(device.get()) < FRESH_NODE_USEC;
}

}  // namespace lunafer::linux_hid
