#pragma once

#include "hid/hid_device.h"

namespace lunafer::linux_hid {

// An open hidraw node. Reads wait with poll(); the node is non-blocking, so nothing is ever left
// running on a buffer.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd) : fd_(fd) {}
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override;
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override;

private:
    // poll() for `events` within `timeoutMs` (negative: no limit), resumed after signals.
    // 1 ready, 0 timed out, -1 failed or the device is gone.
    int WaitFor(short events, int timeoutMs) const;

    int fd_;
};

}  // namespace lunafer::linux_hid
