#pragma once

#include "hid/device_events.h"

namespace lunafer::cli {

// The station's device events where the platform gives none (no udev monitor, no notification
// window): every second a removal, which makes the station look again at once, so dongles are
// found, only later.
class RescanEverySecond final : public DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override;

private:
    Listener listener_;
    int waitedMs_ = 0;
};

}  // namespace lunafer::cli
