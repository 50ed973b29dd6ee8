#pragma once

#include <cstdint>
#include <mutex>

#include "hid/clock.h"
#include "hid/device_events.h"
#include "hid/sim/simulated_machine.h"

namespace lunafer::sim {

// The virtual dongles' plugging as the station's device events: waits on `clock` until the next
// arrival or departure the machine has due, and makes it happen under `mutex` (the lock that the
// station's threads take to reach the machine).
class SimulatedArrivals final : public DeviceEventSource {
public:
    SimulatedArrivals(SimulatedMachine& machine, Clock& clock, std::mutex& mutex)
        : machine_(machine), clock_(clock), mutex_(mutex), startMs_(clock.NowMs()) {}

    DeviceChange Wait(int ms) override {
        std::int64_t wait = ms;
        {
            const std::lock_guard lock(mutex_);
            if (const std::optional<std::int64_t> next = machine_.NextChangeMs()) {
                wait = std::min(wait, *next - (clock_.NowMs() - startMs_));
            }
        }
        if (wait > 0) {
            clock_.Sleep(static_cast<int>(wait));
        }
        const std::lock_guard lock(mutex_);
        return machine_.Advance(clock_.NowMs() - startMs_);
    }

private:
    SimulatedMachine& machine_;
    Clock& clock_;
    std::mutex& mutex_;
    std::int64_t startMs_;
};

}  // namespace lunafer::sim
