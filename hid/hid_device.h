#pragma once

#include <cstdint>

#include "protocol/hid_report.h"

namespace lunafer {

enum class ReadStatus {
    Completed,  // a report came; `count` bytes of it are in the buffer
    TimedOut,   // nothing came in time; the buffer is untouched
    Failed,     // the read could not be started or completed (for instance, the device is gone)
};

struct ReadOutcome {
    ReadStatus status = ReadStatus::Failed;
    int count = 0;  // 0..64, meaningful for Completed only
};

// One open HID interface of the dongle. Used by one thread, one call at a time: the window's, or
// in lunaferctl's station the thread of the dongle's session, while other dongles' devices are in
// use on theirs. It may be closed on another thread once that one has finished with it.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Writes all 64 bytes and waits for the completion at most `timeoutMs`. A write still pending
    // then counts as failed: it is cancelled before the call returns or, where the system cannot
    // cancel it (hidraw), left to end on its own while later writes fail at once.
    virtual bool Write(const HidReport& report, int timeoutMs) = 0;

    // Reads one input report into `buffer`, waiting at most `timeoutMs` (negative: no limit).
    // No read is left running on `buffer` when the call returns, whatever the outcome.
    virtual ReadOutcome Read(HidReport& buffer, int timeoutMs) = 0;

    // Milliseconds on a monotonic scale: the clock the reads wait by. A real device reads the
    // steady clock; a virtual one, the virtual time that its reads advance.
    virtual std::int64_t NowMs() const;
};

}  // namespace lunafer
