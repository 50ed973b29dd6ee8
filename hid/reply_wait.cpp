/*
 * Runs ReadInputReport in a loop until the wanted command turns up, with three limits side by
 * side: time, empty reads and other reports. A buffer that already holds the command ends the wait
 * before any read.
 */
#include "hid/reply_wait.h"

#include <algorithm>

#include "hid/report_link.h"

namespace lunafer {

bool AwaitReply(HidDevice& device, HidReport& inReport, HidReport& buffer, std::uint8_t command, int readTimeoutMs,
                ReplyWaitBudget budget) {
    const std::int64_t deadline = device.NowMs() + budget.timeMs;
    int emptyReads = 0;
    int otherReports = 0;
    while (buffer[1] != command) {
        const std::int64_t left = deadline - device.NowMs();
        if (left <= 0) {
            return false;
        }
        // With 300 asked and 120 left, the read gets 120.
        const int timeoutMs = static_cast<int>(readTimeoutMs < 0 ? left : std::min<std::int64_t>(readTimeoutMs, left));
        if (ReadInputReport(device, inReport, buffer, timeoutMs) <= 0) {
            if (++emptyReads >= budget.emptyReads) {
                return false;
            }
        } else if (buffer[1] != command && ++otherReports >= budget.otherReports) {
            return false;
        }
    }
    return true;
}

}  // namespace lunafer
