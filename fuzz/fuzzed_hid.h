#pragma once

#include <array>
#include <memory>
#include <string>

#include "fuzz/fuzz_input.h"
#include "hid/hid_system.h"

namespace lunafer::fuzz {

// HID interfaces whose presence, opens, writes and reads are all decided by the fuzzer's bytes.
class FuzzedHidSystem final : public HidSystem {
public:
    static constexpr std::size_t kInterfaces = 3;

    explicit FuzzedHidSystem(FuzzInput& in);
    ~FuzzedHidSystem() override;

    void SetPlugged(std::size_t index, bool plugged);
    int openDevices() const { return *openDevices_; }

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

private:
    FuzzInput& in_;
    std::array<std::string, kInterfaces> paths_;
    std::array<std::shared_ptr<bool>, kInterfaces> alive_;  // shared with the devices on it
    std::shared_ptr<int> openDevices_ = std::make_shared<int>(0);
};

}  // namespace lunafer::fuzz
