#include "app/cli/machine.h"
#include "hid/win32/device_notifications.h"
#include "hid/win32/win32_device_api.h"

namespace lunafer::cli {

std::unique_ptr<HidSystem> MakeMachineHid() {
    return win32::MakeMachineHidSystem();
}

std::unique_ptr<DeviceEvents> MakeMachineEvents() {
    return std::make_unique<win32::DeviceNotifications>();  // on a message-only window of its own
}

}  // namespace lunafer::cli
