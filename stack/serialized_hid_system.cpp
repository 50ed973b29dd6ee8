#include "stack/serialized_hid_system.h"

#include <utility>

namespace lunafer::stack {
namespace {

class SerializedDevice final : public HidDevice {
public:
    SerializedDevice(std::unique_ptr<HidDevice> inner, std::mutex& mutex) : inner_(std::move(inner)), mutex_(mutex) {}
    ~SerializedDevice() override {
        const std::lock_guard lock(mutex_);
        inner_.reset();
    }
    SerializedDevice(const SerializedDevice&) = delete;
    SerializedDevice& operator=(const SerializedDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override {
        const std::lock_guard lock(mutex_);
        return inner_->Write(report, timeoutMs);
    }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        const std::lock_guard lock(mutex_);
        return inner_->Read(buffer, timeoutMs);
    }
    std::int64_t NowMs() const override {
        const std::lock_guard lock(mutex_);
        return inner_->NowMs();
    }

private:
    std::unique_ptr<HidDevice> inner_;
    std::mutex& mutex_;
};

}  // namespace

std::optional<std::vector<std::string>> SerializedHidSystem::ListInterfacePaths() {
    const std::lock_guard lock(mutex_);
    return inner_.ListInterfacePaths();
}

OpenResult SerializedHidSystem::Open(const std::string& path) {
    const std::lock_guard lock(mutex_);
    OpenResult opened = inner_.Open(path);
    if (opened.device && lockDevices_) {
        opened.device = std::make_unique<SerializedDevice>(std::move(opened.device), mutex_);
    }
    return opened;
}

}  // namespace lunafer::stack
