#include "app/linux/udev_device_events.h"

namespace lunafer::app {

bool UdevDeviceEvents::Watch(DeviceInterfaceClass deviceClass) {
    const bool usb = deviceClass == DeviceInterfaceClass::UsbDevice;
    if (!monitor_.Watch(usb ? "usb" : "block", usb ? "usb_device" : "disk")) {
        return false;
    }
    if (!notifier_) {
        notifier_ = std::make_unique<QSocketNotifier>(monitor_.fd(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { OnReadable(); });
    }
    return true;
}

void UdevDeviceEvents::OnReadable() {
    while (const std::optional<DeviceChange> action = monitor_.Receive()) {
        if (!listener_ || *action == DeviceChange::None) {
            continue;
        }
        listener_(*action);
    }
}

}  // namespace lunafer::app
