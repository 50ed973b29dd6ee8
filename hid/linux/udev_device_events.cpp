#include "hid/linux/udev_device_events.h"

#include <poll.h>

namespace lunafer::linux_hid {

bool UdevDeviceEvents::Watch(DeviceInterfaceClass deviceClass) {
    switch (deviceClass) {
        case DeviceInterfaceClass::UsbDevice:
            return monitor_.Watch("usb", "usb_device");
        case DeviceInterfaceClass::Disk:
            return monitor_.Watch("block", "disk");
        case DeviceInterfaceClass::HidInterface:
            return monitor_.Watch("hidraw", nullptr);
    }
    return false;
}

void UdevDeviceEvents::Wait(int ms) {
    pollfd entry{monitor_.fd(), POLLIN, 0};
    if (entry.fd < 0 || ::poll(&entry, 1, ms) <= 0) {
        return;
    }
    while (const std::optional<DeviceChange> change = monitor_.Receive()) {
        if (listener_ && *change != DeviceChange::None) {
            listener_(*change);
        }
    }
}

}  // namespace lunafer::linux_hid
