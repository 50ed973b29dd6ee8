#pragma once

#include <mutex>

#include "hid/hid_system.h"

namespace lunafer::stack {

// Lets the station's threads share one HID system: its calls take `mutex` one at a time. With
// `lockDevices` the devices it opens take the same lock for each call and for their closing, as
// the virtual dongles need (all their devices share one state). A platform's devices are
// independent and stay unlocked, so a stalled one never holds up the others.
class SerializedHidSystem final : public HidSystem {
public:
    SerializedHidSystem(HidSystem& inner, std::mutex& mutex, bool lockDevices)
        : inner_(inner), mutex_(mutex), lockDevices_(lockDevices) {}

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

private:
    HidSystem& inner_;
    std::mutex& mutex_;
    bool lockDevices_;
};

}  // namespace lunafer::stack
