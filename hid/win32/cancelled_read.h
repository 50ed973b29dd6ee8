#pragma once

#include "hid/hid_device.h"

namespace lunafer::win32 {

// What a read whose wait passed its bound comes to once its cancellation has been awaited. The
// read may have completed before the cancellation took effect: then its report has landed in the
// buffer and is delivered. `completed` is whether the awaited result was a success, `count` the
// bytes it gave.
constexpr ReadOutcome OutcomeOfCancelledRead(bool completed, unsigned long count) {
    if (!completed) {
        return {ReadStatus::TimedOut, 0};
    }
    return {ReadStatus::Completed, static_cast<int>(count)};
}

}  // namespace lunafer::win32
