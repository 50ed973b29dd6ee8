#include "hid/sim/simulated_machine.h"

#include <utility>

#include "hid/forwarding_hid.h"
#include "protocol/requests.h"

namespace lunafer::sim {
namespace {

// Polls per pairing stage: short, so a simulated pairing ends within about a second.
constexpr int SIM_POLLS_PER_STAGE = 1;
// Never ends within any time-out lunaferctl accepts.
constexpr int SIM_POLLS_NEVER = 1 << 30;
// An arrival that nobody opened within this long leaves, after its stay.
constexpr std::int64_t UNOPENED_STAY_MS = 3000;
// How long an arrival stays plugged in after the station let go of it: 200 ms and up to 1 s more.
constexpr std::int64_t MIN_STAY_MS = 200;
constexpr std::uint32_t STAY_SPREAD_MS = 1000;

// Counts status queries on their way to the virtual device and pulls the dongle out when told to;
// counts the devices open on the dongle.
class UnpluggingDevice final : public ForwardingHidDevice {
public:
    // The counter is shared, so a device closed after the machine is gone still has something to
    // decrement. The system is held by reference, so writes need the machine alive.
    UnpluggingDevice(std::unique_ptr<HidDevice> inner, VirtualHidSystem& system, VirtualHidSystem::InterfaceId id,
                     std::shared_ptr<SimulatedMachine::PollCounter> counter)
        : ForwardingHidDevice(std::move(inner)), system_(system), id_(id), counter_(std::move(counter)) {
        ++counter_->openDevices;
        counter_->everOpened = true;
    }
    ~UnpluggingDevice() override { --counter_->openDevices; }
    UnpluggingDevice(const UnpluggingDevice&) = delete;
    UnpluggingDevice& operator=(const UnpluggingDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override {
        // With unplugAfter at 1, the first status query passes and the second makes polls 2, which
        // pulls the dongle out before that query is forwarded. Without a limit nothing is counted.
        if (report == BuildPairingStatusRequest() && counter_->unplugAfter &&
            ++counter_->polls > *counter_->unplugAfter) {
            system_.Unplug(id_);
        }
        return ForwardingHidDevice::Write(report, timeoutMs);
    }

private:
    VirtualHidSystem& system_;
    VirtualHidSystem::InterfaceId id_;
    std::shared_ptr<SimulatedMachine::PollCounter> counter_;
};

FirmwareConfig Firmware(const SimulationOptions& options, SimPairing pairing) {
    FirmwareConfig firmware;
    if (options.firmware == SimFirmware::Old) {
        firmware.infoText1 = std::string(OLD_FIRMWARE_INFO_TEXT1);
    }
    // Mixed ends up as a plain success here; AddArrivals picks a definite outcome for each dongle
    // before it calls this.
    firmware.pairingOutcome = pairing == SimPairing::Failure ? PairingOutcome::Failure : PairingOutcome::Success;
    firmware.pollsPerStage = pairing == SimPairing::Never ? SIM_POLLS_NEVER : SIM_POLLS_PER_STAGE;
    return firmware;
}

}  // namespace

// The added 1 turns seed 0 into state 1, as a xorshift state of zero would yield zeros for good.
// Dongles present from the start share counter_, so their status polls add up: with a limit of 3,
// the fourth poll pulls out whichever dongle it was meant for.
SimulatedMachine::SimulatedMachine(const SimulationOptions& options)
    : counter_(std::make_shared<PollCounter>(PollCounter{0, options.unplugAfterPolls})),
      random_(options.seed * 2654435761U + 1U) {
    FirmwareConfig firmware = Firmware(options, options.pairing);
    if (options.arrivals > 0) {
        system_.Unplug(PopulateScenario(system_, {firmware, true}));  // the arrivals come instead
        AddArrivals(options, firmware);
        return;
    }
    if (options.dongles > 0) {
        dongles_.push_back({PopulateScenario(system_, {firmware, true}), VirtualDonglePath(1), counter_, 0,
                            std::nullopt, 0, true, true});
    } else {
        system_.AddForeignInterface(VirtualInterfacePath("vid_046d&pid_c077", FIRST_FOREIGN_SERIAL));  // a mouse
    }
    for (int serial = 2; serial <= options.dongles; ++serial) {
        // A seed of its own gives each dongle different addresses.
        firmware.seed = static_cast<std::uint32_t>(serial);
        std::string path = VirtualDonglePath(serial);
        dongles_.push_back({system_.AddDongle(firmware, path), path, counter_, 0, std::nullopt, 0, true, true});
    }
    for (const Dongle& dongle : dongles_) {
        system_.faults(dongle.id).silent = options.silent;
        system_.SetOpenError(dongle.id, options.openError);
    }
}

void SimulatedMachine::AddArrivals(const SimulationOptions& options, FirmwareConfig firmware) {
    std::int64_t at = 0;
    for (int i = 0; i < options.arrivals; ++i) {
        // Gaps add up: draws of 700 and 400 put arrivals at 700 and 1100. The + 1 lets the largest
        // gap itself come up, and a gap of 0 or less draws nothing, so all arrive at 0. Each
        // dongle draws its gap, its outcome when mixed, then its stay; another draw in between
        // would change what a given seed produces.
        at += options.arrivalGapMs > 0 ? Random(static_cast<std::uint32_t>(options.arrivalGapMs) + 1) : 0;
        auto counter = std::make_shared<PollCounter>(PollCounter{0, options.unplugAfterPolls});
        if (options.pairing == SimPairing::Mixed) {
            // 0 fails, 1 never ends, and 2 and 3 succeed, but 3 is pulled out at its second status
            // poll, whatever limit the options set.
            const std::uint32_t pick = Random(4);
            firmware = Firmware(options, pick == 0   ? SimPairing::Failure
                                         : pick == 1 ? SimPairing::Never
                                                     : SimPairing::Success);
            if (pick == 3) {
                counter->unplugAfter = 1;  // pulled out while pairing
            }
        }
        // Counting starts at 2 because the scenario's own dongle, unplugged by the constructor,
        // has number 1.
        firmware.seed = static_cast<std::uint32_t>(i + 2);
        const std::string path = VirtualDonglePath(i + 2);
        const auto id = system_.AddDongle(firmware, path);
        // Registered with its path and faults now, but kept out until Advance plugs it in.
        system_.Unplug(id);
        system_.faults(id).silent = options.silent;
        system_.SetOpenError(id, options.openError);
        const std::int64_t stay = MIN_STAY_MS + Random(STAY_SPREAD_MS);
        dongles_.push_back({id, path, std::move(counter), at, std::nullopt, stay, false, false});
    }
}

std::uint32_t SimulatedMachine::Random(std::uint32_t below) {
    // xorshift32: the same sequence from a seed on every platform.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The result lies in 0 to below - 1; the state has moved on even when below is 0.
    return below == 0 ? 0 : random_ % below;
}

// A dongle passes through arrived, leave time set, and left. Arrival ends its turn for this call,
// so it cannot come and go in one step. The leave time counts from the call that notices the
// closing, and once set it stands even if the dongle is opened again.
DeviceChange SimulatedMachine::Advance(std::int64_t nowMs) {
    DeviceChange event = DeviceChange::None;
    for (Dongle& dongle : dongles_) {
        if (dongle.left || dongle.arriveAtMs > nowMs) {
            continue;
        }
        if (!dongle.arrived) {
            dongle.arrived = true;
            system_.Plug(dongle.id);
            event = DeviceChange::Arrival;
            continue;
        }
        if (!dongle.leaveAtMs) {
            if (!system_.IsPlugged(dongle.id)) {
                dongle.leaveAtMs = nowMs;  // pulled out while pairing
            } else if (dongle.counter->everOpened && dongle.counter->openDevices == 0) {
                dongle.leaveAtMs = nowMs + dongle.stayMs;
            } else if (!dongle.counter->everOpened && nowMs - dongle.arriveAtMs >= UNOPENED_STAY_MS) {
                // Arrived at 500 with a stay of 400 and never opened, it gets its leave time at
                // 3500 at the earliest, and goes at 3900.
                dongle.leaveAtMs = nowMs + dongle.stayMs;
            }
        }
        if (dongle.leaveAtMs && *dongle.leaveAtMs <= nowMs) {
            dongle.left = true;
            system_.Unplug(dongle.id);
            // Keeps an arrival seen earlier in the loop from being hidden by a departure; a later
            // arrival overwrites a removal in the same way.
            if (event == DeviceChange::None) {
                event = DeviceChange::Removal;
            }
        }
    }
    return event;
}

std::optional<std::int64_t> SimulatedMachine::NextChangeMs() const {
    std::optional<std::int64_t> next;
    for (const Dongle& dongle : dongles_) {
        if (dongle.left) {
            continue;
        }
        // An arrived dongle without a leave time gives nothing to wait for, so the caller must
        // still call Advance now and then to notice that it was closed. A time already past is
        // returned as it is.
        const std::optional<std::int64_t> at = dongle.arrived ? dongle.leaveAtMs : dongle.arriveAtMs;
        if (at && (!next || *at < *next)) {
            next = at;
        }
    }
    return next;
}

std::optional<std::vector<std::string>> SimulatedMachine::ListInterfacePaths() {
    return system_.ListInterfacePaths();
}

OpenResult SimulatedMachine::Open(const std::string& path) {
    OpenResult opened = system_.Open(path);
    if (!opened.device) {
        return opened;
    }
    // Other interfaces match no dongle and keep their plain device, so their traffic is not
    // counted.
    for (const Dongle& dongle : dongles_) {
        if (dongle.path == path) {
            opened.device =
                std::make_unique<UnpluggingDevice>(std::move(opened.device), system_, dongle.id, dongle.counter);
            break;
        }
    }
    return opened;
}

}  // namespace lunafer::sim
