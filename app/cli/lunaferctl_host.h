#pragma once

#include <memory>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/options.h"
#include "cli/platform/system_clock.h"
#include "hid/sim/simulated_machine.h"
#include "stack/hid_stack.h"

namespace lunafer::cli {

// The HID stack lunaferctl asks for: its options as a plan (a station's recording is of several
// dongles).
stack::Plan PlanOf(const Options& options);
// Says why the stack could not be built; the exit code.
int SayFailure(Console& console, const stack::HidStack::Failure& failure);

// What lunaferctl gives its HID stack: the machine of this build, --simulate's virtual machine, the
// real clock's sleep (Ctrl+C ends it) for a replay's waits. It has no window.
class LunaferctlHost final : public stack::Host {
public:
    LunaferctlHost(const Options& options, SystemClock& clock) : options_(options), clock_(clock) {}

    std::unique_ptr<HidSystem> MakeMachineHid() override;
    std::unique_ptr<HidSystem> MakeVirtualHid() override;
    void PostWindowEvent(const record::WindowEvent& /*event*/, std::int64_t /*delayUs*/) override {}
    void SleepUs(std::int64_t us) override { clock_.SleepUs(us); }

    // The virtual machine it made, for the station's arrivals; null unless --simulate.
    sim::SimulatedMachine* machine() const { return machine_; }

private:
    const Options& options_;
    SystemClock& clock_;
    sim::SimulatedMachine* machine_ = nullptr;
};

}  // namespace lunafer::cli
