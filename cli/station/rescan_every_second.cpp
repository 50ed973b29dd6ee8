#include "cli/station/rescan_every_second.h"

#include <chrono>
#include <thread>

namespace lunafer::cli {

void RescanEverySecond::Wait(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    waitedMs_ += ms;
    if (waitedMs_ >= 1000) {
        waitedMs_ = 0;
        if (listener_) {
            listener_(DeviceChange::Removal);  // look now: a removal's look needs no settling
        }
    }
}

}  // namespace lunafer::cli
