#include "hid/reply_wait.h"

#include "hid/report_link.h"

namespace lunafer {

bool AwaitReply(HidDevice& device, HidReport& inReport, HidReport& buffer, std::uint8_t command, int readTimeoutMs,
                ReplyWaitBudget budget) {
    int emptyReads = 0;
    int otherReports = 0;
    while (buffer[1] != command) {
        if (ReadInputReport(device, inReport, buffer, readTimeoutMs) <= 0) {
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
