#pragma once

#include "hid/device_events.h"
#include "hid/linux/udev_monitor.h"

namespace lunafer::linux_hid {

// The hot-plug port on udev's monitor: USB devices (usb/usb_device), disks (block/disk) and HID
// interfaces (hidraw); "add" is an arrival, "remove" a removal-complete. Wait polls the monitor's
// socket; a window hands its events over from its event loop when the socket turns readable (fd).
class UdevDeviceEvents final : public DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass deviceClass) override;
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override;

    // The socket that turns readable when events wait; -1 without a monitor.
    int fd() const { return monitor_.fd(); }

private:
    UdevMonitor monitor_;
    Listener listener_;
};

}  // namespace lunafer::linux_hid
