#pragma once

#include <QSocketNotifier>
#include <memory>

#include "hid/linux/udev_monitor.h"
#include "ui/qt/device_events.h"

namespace lunafer::app {

// Device events from udev's monitor, read when its socket turns readable in the event loop:
// USB devices (usb/usb_device) and disks (block/disk); add is an arrival, remove a
// removal-complete.
class UdevDeviceEvents final : public qt::DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass deviceClass) override;
    void SetListener(Listener listener) override { listener_ = std::move(listener); }

private:
    void OnReadable();

    linux_hid::UdevMonitor monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
    Listener listener_;
};

}  // namespace lunafer::app
