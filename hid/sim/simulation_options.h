#pragma once

#include <cstdint>
#include <optional>

#include "hid/hid_system.h"

namespace lunafer::sim {

enum class SimFirmware { New, Old };
// Mixed: each dongle of the station's arrivals ends one way, at random (success, failure, never,
// or pulled out while pairing).
enum class SimPairing { Success, Failure, Never, Mixed };

// How `--simulate` sets up the virtual dongle.
struct SimulationOptions {
    SimFirmware firmware = SimFirmware::New;
    SimPairing pairing = SimPairing::Success;
    int dongles = 1;
    std::optional<int> unplugAfterPolls;  // the dongle is pulled out after this many status polls
    bool silent = false;                  // the dongle answers nothing
    OpenError openError = OpenError::None;
    // The station's arrivals: this many dongles are plugged in one after another, at random gaps of
    // up to `arrivalGapMs` drawn from `seed`, and each leaves a while after its pairing ended.
    int arrivals = 0;
    int arrivalGapMs = 1500;
    std::uint32_t seed = 1;
};

}  // namespace lunafer::sim
