#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "hid/hid_system.h"
#include "hid/sim/virtual_hid_system.h"

namespace lunafer::cli {

// `--simulate`: virtual dongles among other interfaces, set up as the options say. Implements the
// HID system port, and pulls a dongle out after the asked number of status polls.
class SimulatedMachine final : public HidSystem {
public:
    explicit SimulatedMachine(const SimulationOptions& options);

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

    sim::VirtualHidSystem& system() { return system_; }

    struct PollCounter {
        int polls = 0;
        std::optional<int> unplugAfter;
    };

private:
    sim::VirtualHidSystem system_;
    struct Dongle {
        sim::VirtualHidSystem::InterfaceId id;
        std::string path;
    };
    std::vector<Dongle> dongles_;
    std::shared_ptr<PollCounter> counter_;
};

}  // namespace lunafer::cli
