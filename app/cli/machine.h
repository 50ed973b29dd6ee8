#pragma once

#include <memory>

#include "hid/device_events.h"
#include "hid/hid_system.h"

namespace lunafer::cli {

// The machine as this build reaches it: its HID interfaces (null when the build has no device
// access) and its hot-plug events (null when it has none: the station then looks every second).
std::unique_ptr<HidSystem> MakeMachineHid();
std::unique_ptr<DeviceEvents> MakeMachineEvents();

}  // namespace lunafer::cli
