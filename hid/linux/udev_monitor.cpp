#include "hid/linux/udev_monitor.h"

#include <string_view>

namespace lunafer::linux_hid {

UdevMonitor::UdevMonitor() : udev_(udev_new()) {
    if (udev_) {
        monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    }
}

bool UdevMonitor::Watch(const char* subsystem, const char* devtype) {
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), subsystem, devtype) < 0) {
        return false;
    }
    if (receiving_) {
        return udev_monitor_filter_update(monitor_.get()) >= 0;
    }
    receiving_ = udev_monitor_enable_receiving(monitor_.get()) >= 0;
    return receiving_;
}

int UdevMonitor::fd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1;
}

std::optional<DeviceChange> UdevMonitor::Receive() {
    if (!monitor_) {
        return std::nullopt;
    }
    const UdevDevicePtr device(udev_monitor_receive_device(monitor_.get()));
    if (!device) {
        return std::nullopt;
    }
    const char* action = udev_device_get_action(device.get());
    const std::string_view name = action != nullptr ? action : "";
    if (name == "add") {
        return DeviceChange::Arrival;
    }
    if (name == "remove") {
        return DeviceChange::Removal;
    }
    return DeviceChange::None;
}

}  // namespace lunafer::linux_hid
