#include "cli/simulated_machine.h"

#include <utility>

#include "protocol/commands.h"

namespace lunafer::cli {
namespace {

// Polls per pairing stage: short, so a simulated pairing ends within about a second.
constexpr int SIM_POLLS_PER_STAGE = 1;
// Never ends within any time-out lunaferctl accepts.
constexpr int SIM_POLLS_NEVER = 1 << 30;

// Counts status queries on its way to the virtual device and pulls the dongle out when told to.
class UnpluggingDevice final : public HidDevice {
public:
    UnpluggingDevice(std::unique_ptr<HidDevice> inner, sim::VirtualHidSystem& system,
                     sim::VirtualHidSystem::InterfaceId id, std::shared_ptr<SimulatedMachine::PollCounter> counter)
        : inner_(std::move(inner)), system_(system), id_(id), counter_(std::move(counter)) {}

    bool Write(const HidReport& report, int timeoutMs) override {
        if (report == BuildPairingStatusRequest() && counter_->unplugAfter &&
            ++counter_->polls > *counter_->unplugAfter) {
            system_.Unplug(id_);
        }
        return inner_->Write(report, timeoutMs);
    }

    ReadOutcome Read(HidReport& buffer, int timeoutMs) override { return inner_->Read(buffer, timeoutMs); }
    std::int64_t NowMs() const override { return inner_->NowMs(); }

private:
    std::unique_ptr<HidDevice> inner_;
    sim::VirtualHidSystem& system_;
    sim::VirtualHidSystem::InterfaceId id_;
    std::shared_ptr<SimulatedMachine::PollCounter> counter_;
};

}  // namespace

SimulatedMachine::SimulatedMachine(const SimulationOptions& options)
    : counter_(std::make_shared<PollCounter>(PollCounter{0, options.unplugAfterPolls})) {
    sim::FirmwareConfig firmware;
    if (options.firmware == SimFirmware::Old) {
        firmware.infoText1 = std::string(sim::OLD_FIRMWARE_INFO_TEXT1);
    }
    firmware.pairingOutcome =
        options.pairing == SimPairing::Failure ? sim::PairingOutcome::Failure : sim::PairingOutcome::Success;
    firmware.pollsPerStage = options.pairing == SimPairing::Never ? SIM_POLLS_NEVER : SIM_POLLS_PER_STAGE;

    if (options.dongles > 0) {
        dongles_.push_back({sim::PopulateScenario(system_, {firmware, true}), sim::VirtualDonglePath(1)});
    } else {
        system_.AddForeignInterface(sim::VirtualInterfacePath("vid_046d&pid_c077", 1));  // a mouse
    }
    for (int serial = 2; serial <= options.dongles; ++serial) {
        firmware.seed = static_cast<std::uint32_t>(serial);
        std::string path = sim::VirtualDonglePath(serial);
        dongles_.push_back({system_.AddDongle(firmware, path), path});
    }
    for (const Dongle& dongle : dongles_) {
        system_.faults(dongle.id).silent = options.silent;
        system_.SetOpenError(dongle.id, options.openError);
    }
}

std::optional<std::vector<std::string>> SimulatedMachine::ListInterfacePaths() {
    return system_.ListInterfacePaths();
}

OpenResult SimulatedMachine::Open(const std::string& path) {
    OpenResult opened = system_.Open(path);
    if (!opened.device) {
        return opened;
    }
    for (const Dongle& dongle : dongles_) {
        if (dongle.path == path) {
            opened.device = std::make_unique<UnpluggingDevice>(std::move(opened.device), system_, dongle.id, counter_);
            break;
        }
    }
    return opened;
}

}  // namespace lunafer::cli
