#include "app/cli/machine.h"
#include "hid/linux/hidraw_system.h"
#include "hid/linux/udev_device_events.h"

namespace lunafer::cli {

std::unique_ptr<HidSystem> MakeMachineHid() {
    return std::make_unique<linux_hid::HidrawSystem>();
}

std::unique_ptr<DeviceEvents> MakeMachineEvents() {
    return std::make_unique<linux_hid::UdevDeviceEvents>();
}

}  // namespace lunafer::cli
