#pragma once

#include <cstdint>
#include <mutex>

#include "cli/clock.h"
#include "hid/device_events.h"
#include "hid/sim/simulated_machine.h"

namespace lunafer::cli {

// `station --simulate`: the virtual dongles' plugging as the station's device events. A wait lasts
// on `clock` until the next arrival or departure the machine has due, and makes it happen under
// `mutex` (the lock that the station's threads take to reach the machine).
class SimulatedArrivals final : public DeviceEvents {
public:
    SimulatedArrivals(sim::SimulatedMachine& machine, Clock& clock, std::mutex& mutex)
        : machine_(machine), clock_(clock), mutex_(mutex), startMs_(clock.NowMs()) {}

    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override {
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
        DeviceChange change = DeviceChange::None;
        {
            const std::lock_guard lock(mutex_);
            change = machine_.Advance(clock_.NowMs() - startMs_);
        }
        if (listener_ && change != DeviceChange::None) {
            listener_(change);
        }
    }

private:
    sim::SimulatedMachine& machine_;
    Clock& clock_;
    std::mutex& mutex_;
    std::int64_t startMs_;
    Listener listener_;
};

}  // namespace lunafer::cli
