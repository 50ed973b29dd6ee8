#include "fuzz/fuzzed_hid.h"

#include <utility>

namespace lunafer::fuzz {
namespace {

class FuzzedDevice final : public HidDevice {
public:
    FuzzedDevice(FuzzInput& in, std::shared_ptr<bool> alive, std::shared_ptr<int> openDevices)
        : in_(in), alive_(std::move(alive)), openDevices_(std::move(openDevices)) {
        ++*openDevices_;
    }
    ~FuzzedDevice() override { --*openDevices_; }

    bool Write(const HidReport& report, int timeoutMs) override {
        Check(report[0] == HID_REPORT_ID && timeoutMs > 0);
        return *alive_ && in_.Range(0, 7) != 0;
    }

    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        Check(!reading_);  // one read at a time on the buffer
        Check(timeoutMs >= 0);
        reading_ = true;
        ReadOutcome outcome{ReadStatus::Failed, 0};
        if (*alive_) {
            switch (in_.Range(0, 5)) {
                case 0:
                    outcome = {ReadStatus::Failed, 0};
                    break;
                case 1:
                    outcome = {ReadStatus::TimedOut, 0};
                    break;
                default:
                    outcome = {ReadStatus::Completed, in_.Bool() ? 64 : in_.Range(0, 64)};
                    FillReport(buffer);
                    break;
            }
        }
        reading_ = false;
        return outcome;
    }

private:
    // Mostly replies the tool asks for, so the fuzzer gets past the command check quickly.
    void FillReport(HidReport& buffer) {
        for (auto& b : buffer) {
            b = in_.Byte();
        }
        const std::uint8_t kind = in_.Byte();
        buffer[0] = (kind & 0x10) != 0 ? 0x00 : 0x01;
        if ((kind & 0x03) == 1) {
            buffer[1] = 0x0D;
        } else if ((kind & 0x03) == 2) {
            buffer[1] = 0x51;
        }
    }

    FuzzInput& in_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<int> openDevices_;
    bool reading_ = false;
};

}  // namespace

FuzzedHidSystem::FuzzedHidSystem(FuzzInput& in) : in_(in) {
    paths_ = {R"(\\?\hid#vid_1fc9&pid_e8d8&mi_02#fz&1#{4d1e55b2-f16f-11cf-88cb-001111000030})",
              R"(\\?\hid#vid_1fc9&pid_e8d8&mi_00#fz&2#{4d1e55b2-f16f-11cf-88cb-001111000030})",
              R"(\\?\hid#vid_1fc9&pid_e8d8&mi_02#fz&3#{4d1e55b2-f16f-11cf-88cb-001111000030})"};
    for (auto& alive : alive_) {
        alive = std::make_shared<bool>(in_.Bool());
    }
}

FuzzedHidSystem::~FuzzedHidSystem() = default;

void FuzzedHidSystem::SetPlugged(std::size_t index, bool plugged) {
    if (*alive_[index] == plugged) {
        return;
    }
    // Devices opened before an unplug stay broken after a replug.
    alive_[index] = std::make_shared<bool>(plugged);
}

std::optional<std::vector<std::string>> FuzzedHidSystem::ListInterfacePaths() {
    if (in_.Range(0, 15) == 0) {
        return std::nullopt;
    }
    std::vector<std::string> present;
    for (std::size_t i = 0; i < kInterfaces; ++i) {
        if (*alive_[i]) {
            present.push_back(paths_[i]);
        }
    }
    return present;
}

OpenResult FuzzedHidSystem::Open(const std::string& path) {
    for (std::size_t i = 0; i < kInterfaces; ++i) {
        if (paths_[i] == path && *alive_[i] && in_.Range(0, 5) != 0) {
            return {std::make_unique<FuzzedDevice>(in_, alive_[i], openDevices_), OpenError::None};
        }
    }
    return {nullptr, OpenError::NotFound};
}

}  // namespace lunafer::fuzz
