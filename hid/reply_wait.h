#pragma once

#include <cstdint>

#include "hid/hid_device.h"
#include "protocol/hid_report.h"

namespace lunafer {

// How long to keep reading for one reply: a dongle that stays silent, reads that keep failing,
// or a stream of reports of other commands must all release the caller.
struct ReplyWaitBudget {
    int timeMs = 1000;       // about a second, whatever comes meanwhile (by the device's clock)
    int emptyReads = 5;      // reads that bring nothing, also when they fail at once
    int otherReports = 100;  // more than a kernel's queue of stale reports holds
};

// Reads into `buffer` until its byte 1 is `command`; true when such a report came within the
// budget. No read waits past the budget's time. Reports of other commands stay in `buffer` only
// until the next one overwrites them.
bool AwaitReply(HidDevice& device, HidReport& inReport, HidReport& buffer, std::uint8_t command, int readTimeoutMs,
                ReplyWaitBudget budget = {});

}  // namespace lunafer
