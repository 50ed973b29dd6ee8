#include <chrono>
#include <thread>

#include "app/cli/platform_device_events.h"

namespace lunafer::cli {

DeviceChange RescanEverySecond::Wait(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    waitedMs_ += ms;
    if (waitedMs_ >= 1000) {
        waitedMs_ = 0;
        return DeviceChange::Removal;  // look now: a removal's look needs no settling
    }
    return DeviceChange::None;
}

}  // namespace lunafer::cli
