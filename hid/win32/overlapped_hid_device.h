#pragma once

#include <windows.h>

#include "hid/hid_device.h"

namespace lunafer::win32 {

// The HID device port over a file handle opened with FILE_FLAG_OVERLAPPED. Reads use the
// device's own control block, whose event is made with the device; each write has an event of its
// own, so its wait ends with that write alone. A wait that passes its bound cancels the operation
// and awaits the cancellation, so no I/O is left running on a caller's buffer.
class OverlappedHidDevice final : public HidDevice {
public:
    explicit OverlappedHidDevice(HANDLE file);  // takes ownership
    ~OverlappedHidDevice() override;
    OverlappedHidDevice(const OverlappedHidDevice&) = delete;
    OverlappedHidDevice& operator=(const OverlappedHidDevice&) = delete;

    bool Write(const HidReport& report, int timeoutMs) override;
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override;

private:
    // Cancels the operation of `overlapped` and waits until it has ended. True when it had
    // completed after all, with `count` bytes.
    bool CancelAndAwait(OVERLAPPED& overlapped, DWORD& count);

    HANDLE file_;
    OVERLAPPED readOverlapped_{};
};

}  // namespace lunafer::win32
