#include "hid/hid_device.h"

#include <chrono>

namespace lunafer {

std::int64_t HidDevice::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lunafer
