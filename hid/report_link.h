#pragma once

#include "hid/hid_device.h"
#include "protocol/hid_report.h"

namespace lunafer {

// A write that has not completed after this long is given up, so a stuck device cannot freeze
// the window.
inline constexpr int WRITE_TIMEOUT_MS = 1000;

// Delivery rule of an input report: a report with id 0x00 loses its id byte. Copies at most
// `count` received bytes (clamped to 0..64) and returns how many reached `destination`; bytes past
// them keep what they held.
int CopyReceivedReport(const HidReport& received, int count, HidReport& destination);

// Writes one report and waits for it, within WRITE_TIMEOUT_MS. True when it completed.
bool WriteOutputReport(HidDevice& device, const HidReport& report);

// Reads one report into `inReport` and hands a copy to `destination` by the delivery rule.
// -1: the read failed; otherwise the bytes delivered, 0 also for a time-out. On 0 or -1
// `destination` is untouched.
int ReadInputReport(HidDevice& device, HidReport& inReport, HidReport& destination, int timeoutMs);

}  // namespace lunafer
