#pragma once

#include "hid/hid_device.h"

namespace lunafer::win32 {

// What an overlapped read or write whose wait passed its bound comes to once its cancellation has
// been awaited. It may have completed before the cancellation took effect: then it is done (a
// read's report has landed in the buffer, a write's report has gone to the device) and counts as
// done, never as a time-out or a failure. `completed` is whether the awaited result was a success,
// `count` the bytes it moved.
struct CancelledIo {
    bool done = false;
    unsigned long count = 0;  // meaningful when done
};

constexpr CancelledIo OutcomeOfCancelledIo(bool completed, unsigned long count) {
    return completed ? CancelledIo{true, count} : CancelledIo{};
}

// A read: its report is delivered, or nothing came in time.
constexpr ReadOutcome OutcomeOfCancelledRead(bool completed, unsigned long count) {
    const CancelledIo io = OutcomeOfCancelledIo(completed, count);
    return io.done ? ReadOutcome{ReadStatus::Completed, static_cast<int>(io.count)}
                   : ReadOutcome{ReadStatus::TimedOut, 0};
}

// A write: written when it completed, as a write that completed within its bound is (the count is
// not looked at); failed otherwise.
constexpr bool OutcomeOfCancelledWrite(bool completed, unsigned long count) {
    return OutcomeOfCancelledIo(completed, count).done;
}

}  // namespace lunafer::win32
