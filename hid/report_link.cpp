/*
 * Sits between the raw device calls and the callers, and turns a read's outcome and length into
 * the single number that AwaitReply tests.
 */
#include "hid/report_link.h"

#include <algorithm>

namespace lunafer {

int CopyReceivedReport(const HidReport& received, int count, HidReport& destination) {
    const auto limit = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(HID_REPORT_SIZE)));
    if (limit == 0) {
        return 0;
    }
    // A full report with id 0x00 puts bytes 1 to 63 at 0 to 62 and returns 63. A lone 0x00 byte
    // returns 0, which callers can't tell from a time-out.
    const std::size_t skip = received[0] == 0x00 ? 1 : 0;
    std::copy(received.begin() + static_cast<std::ptrdiff_t>(skip),
              received.begin() + static_cast<std::ptrdiff_t>(limit), destination.begin());
    return static_cast<int>(limit - skip);
}

bool WriteOutputReport(HidDevice& device, const HidReport& report) {
    return device.Write(report, WRITE_TIMEOUT_MS);
}

int ReadInputReport(HidDevice& device, HidReport& inReport, HidReport& destination, int timeoutMs) {
    const ReadOutcome outcome = device.Read(inReport, timeoutMs);
    switch (outcome.status) {
        case ReadStatus::Failed:
            return -1;
        case ReadStatus::TimedOut:
            return 0;
        case ReadStatus::Completed:
            break;
    }
    return CopyReceivedReport(inReport, outcome.count, destination);
}

}  // namespace lunafer
