#include "app/linux/udev_device_events.h"

#include "ui/lunafer_dlg.h"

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
    while (const std::optional<linux_hid::DeviceAction> action = monitor_.Receive()) {
        if (!listener_ || *action == linux_hid::DeviceAction::Other) {
            continue;
        }
        listener_(*action == linux_hid::DeviceAction::Add ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE);
    }
}

}  // namespace lunafer::app
