#pragma once

#include "hid/device_change.h"

namespace lunafer {

// The machine's hot-plug events, as the station waits for them: udev's monitor on Linux, device
// notifications on Windows, the arrivals of virtual dongles with --simulate.
class DeviceEventSource {
public:
    virtual ~DeviceEventSource() = default;
    // Waits at most `ms` for devices to come or go; Arrival when any came, else Removal when any
    // went, else None. Several events waiting are taken together.
    virtual DeviceChange Wait(int ms) = 0;
};

}  // namespace lunafer
