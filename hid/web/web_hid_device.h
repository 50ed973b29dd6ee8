#pragma once

#include "hid/hid_device.h"

namespace lunafer::web {

// One opened HIDDevice. Reads and writes suspend the program until the browser answers or the
// bound passes. Reports that come while nobody reads wait in the bridge's queue (bounded there).
class WebHidDevice final : public HidDevice {
public:
    explicit WebHidDevice(int handle) : handle_(handle) {}
    ~WebHidDevice() override;
    WebHidDevice(const WebHidDevice&) = delete;
    WebHidDevice& operator=(const WebHidDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override;
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override;
    // The page's monotonic clock (performance.now()).
    std::int64_t NowMs() const override;

private:
    int handle_;
};

}  // namespace lunafer::web
