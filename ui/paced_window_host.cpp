#include "ui/paced_window_host.h"

#include <algorithm>

namespace lunafer {

void PacedWindowHost::SetTimer(unsigned id, unsigned intervalMs) {
    // At least a millisecond: a replay that has ended must not keep the processor busy.
    const double scaled = speed_ > 0 ? intervalMs / speed_ : 1.0;
    ForwardingWindowHost::SetTimer(id, static_cast<unsigned>(std::clamp(scaled, 1.0, 1e9)));
}

void PacedWindowHost::Sleep(unsigned milliseconds) {
    if (speed_ > 0) {
        ForwardingWindowHost::Sleep(
            static_cast<unsigned>(std::min(milliseconds / speed_, double{LONGEST_REPLAY_SLEEP_MS})));
    }
}

}  // namespace lunafer
