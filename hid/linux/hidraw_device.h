#pragma once

#include <memory>

#include "hid/hid_device.h"
#include "hid/linux/owned_fd.h"
#include "hid/linux/report_writer.h"

namespace lunafer::linux_hid {

// An open hidraw node. Reads wait with poll() on the caller's thread; the node is non-blocking,
// so nothing is ever left running on a buffer. Writes go through a ReportWriter, whose thread
// takes the kernel's blocking write off the caller.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(int fd);  // takes ownership
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override;
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override;

private:
    // poll() for input within `timeoutMs` (negative: no limit), resumed after signals.
    // 1 ready, 0 timed out, -1 failed or the device is gone.
    int WaitReadable(int timeoutMs) const;

    std::shared_ptr<const OwnedFd> node_;  // closed once the writer's thread has let go of it too
    ReportWriter writer_;
};

}  // namespace lunafer::linux_hid
