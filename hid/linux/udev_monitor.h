#pragma once

#include <optional>

#include "hid/device_change.h"
#include "hid/linux/udev_ptr.h"

namespace lunafer::linux_hid {

// udev's device events (after its rules ran) for the subsystems and device types watched.
class UdevMonitor {
public:
    UdevMonitor();

    // Adds devices of this subsystem and type to the events received; false when it cannot.
    bool Watch(const char* subsystem, const char* devtype);
    // The socket to wait on for events; -1 when the monitor could not be made.
    int fd() const;
    // The next event, if one is waiting: Arrival for "add", Removal for "remove", else None.
    std::optional<DeviceChange> Receive();

private:
    UdevPtr udev_;
    UdevMonitorPtr monitor_;
    bool receiving_ = false;
};

}  // namespace lunafer::linux_hid
