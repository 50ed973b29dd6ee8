#pragma once

#include <memory>

#include "hid/device_events.h"

namespace lunafer::cli {

// The machine's hot-plug events as this build receives them. When the platform gives none (no
// udev monitor, no notification window), the source still wakes the station every second to look
// again, so dongles are found, only later.
std::unique_ptr<DeviceEventSource> MakePlatformDeviceEvents();

// Looks again every second: for builds and machines without hot-plug events.
class RescanEverySecond final : public DeviceEventSource {
public:
    DeviceChange Wait(int ms) override;

private:
    int waitedMs_ = 0;
};

}  // namespace lunafer::cli
