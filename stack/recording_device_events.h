#pragma once

#include "hid/device_events.h"
#include "stack/hid_stack.h"

namespace lunafer::stack {

// A window's device events, each recorded (with --record) where the window receives it, before the
// window hears of it.
class RecordingDeviceEvents final : public DeviceEvents {
public:
    RecordingDeviceEvents(DeviceEvents& inner, HidStack& stack) : inner_(inner), stack_(stack) {}

    bool Watch(DeviceInterfaceClass deviceClass) override { return inner_.Watch(deviceClass); }
    void SetListener(Listener listener) override {
        if (!listener) {
            inner_.SetListener({});
            return;
        }
        inner_.SetListener([this, listener = std::move(listener)](DeviceChange change) {
            stack_.DeviceChanged(change);
            listener(change);
        });
    }
    void Wait(int ms) override { inner_.Wait(ms); }

private:
    DeviceEvents& inner_;
    HidStack& stack_;
};

}  // namespace lunafer::stack
