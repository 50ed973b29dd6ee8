/*
 * Has no hot-plug source, so the timed rescan stands in.
 */
#include "app/cli/platform_device_events.h"

namespace lunafer::cli {

std::unique_ptr<DeviceEventSource> MakePlatformDeviceEvents() {
    return std::make_unique<RescanEverySecond>();
}

}  // namespace lunafer::cli
