#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hid/hid_system.h"

namespace lunafer {

// A HID system that passes every call to `inner`: a wrapper derives from it and overrides only the
// calls it changes.
class ForwardingHidSystem : public HidSystem {
public:
    explicit ForwardingHidSystem(HidSystem& inner) : inner_(inner) {}

    std::optional<std::vector<std::string>> ListInterfacePaths() override { return inner_.ListInterfacePaths(); }
    OpenResult Open(const std::string& path) override { return inner_.Open(path); }

private:
    HidSystem& inner_;
};

// A HID device that passes every call to the device it owns; a wrapper overrides what it changes.
class ForwardingHidDevice : public HidDevice {
public:
    explicit ForwardingHidDevice(std::unique_ptr<HidDevice> inner) : inner_(std::move(inner)) {}

    bool Write(const HidReport& report, int timeoutMs) override { return inner_->Write(report, timeoutMs); }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override { return inner_->Read(buffer, timeoutMs); }
    std::int64_t NowMs() const override { return inner_->NowMs(); }

private:
    std::unique_ptr<HidDevice> inner_;
};

}  // namespace lunafer
