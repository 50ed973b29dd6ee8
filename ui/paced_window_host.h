#pragma once

#include "hid/dongle_exchange.h"
#include "ui/forwarding_window_host.h"

namespace lunafer {

// The window host of a replay: passes everything on to the real host, but runs the dialog's
// timers and waits `speed` times faster, so a recorded session plays back in a fraction of its
// time. Speed 0 plays it at once: timers fire as soon as the event loop is free, waits are
// skipped. A slow speed stretches the timers, but no wait beyond LONGEST_REPLAY_SLEEP_MS.
class PacedWindowHost final : public ForwardingWindowHost {
public:
    PacedWindowHost(WindowHost& inner, double speed) : ForwardingWindowHost(inner), speed_(speed) {}

    void SetTimer(unsigned id, unsigned intervalMs) override;
    void Sleep(unsigned milliseconds) override;

private:
    double speed_;
};

}  // namespace lunafer
