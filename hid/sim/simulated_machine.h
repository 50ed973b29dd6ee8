#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/device_change.h"
#include "hid/hid_system.h"
#include "hid/sim/simulation_options.h"
#include "hid/sim/virtual_hid_system.h"

namespace lunafer::sim {

// `--simulate`: virtual dongles among other interfaces, set up as the options say. Implements the
// HID system port, and pulls a dongle out after the asked number of status polls. With arrivals
// (the station's --sim-arrivals), its dongles are plugged in one after another instead, and each
// leaves a while after the station let go of it. Single-threaded, like the virtual HID system.
class SimulatedMachine final : public HidSystem {
public:
    explicit SimulatedMachine(const SimulationOptions& options);

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

    VirtualHidSystem& system() { return system_; }

    // Plugs and unplugs the arrivals due by `nowMs` (time since the station started); Arrival when
    // any came, else Removal when any went.
    DeviceChange Advance(std::int64_t nowMs);
    // When the next arrival or departure is due, if one is known yet.
    std::optional<std::int64_t> NextChangeMs() const;

    struct PollCounter {
        int polls = 0;
        std::optional<int> unplugAfter;
        int openDevices = 0;  // devices open on the dongle now
        bool everOpened = false;
    };

private:
    struct Dongle {
        VirtualHidSystem::InterfaceId id;
        std::string path;
        std::shared_ptr<PollCounter> counter;
        std::int64_t arriveAtMs = 0;
        std::optional<std::int64_t> leaveAtMs;
        std::int64_t stayMs = 0;  // how long it stays plugged in once let go
        bool arrived = false;
        bool left = false;  // also for the dongles plugged in from the start: they never leave
    };
    void AddArrivals(const SimulationOptions& options, FirmwareConfig firmware);
    std::uint32_t Random(std::uint32_t below);

    VirtualHidSystem system_;
    std::vector<Dongle> dongles_;
    std::shared_ptr<PollCounter> counter_;
    std::uint32_t random_;
};

}  // namespace lunafer::sim
