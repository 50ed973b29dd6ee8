#include "hid/win32/overlapped_hid_device.h"

#include "hid/win32/cancelled_io.h"

namespace lunafer::win32 {
namespace {

DWORD WaitBound(int timeoutMs) {
    return timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
}

}  // namespace

OverlappedHidDevice::OverlappedHidDevice(HANDLE file) : file_(file) {
    // Manual reset, not signalled. A failed creation leaves a null event; the waits then fail and
    // count as time-outs, and completions are still awaited on the file handle.
    readOverlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (readOverlapped_.hEvent != nullptr) {
        ResetEvent(readOverlapped_.hEvent);
    }
}

OverlappedHidDevice::~OverlappedHidDevice() {
    CloseHandle(file_);
    if (readOverlapped_.hEvent != nullptr) {
        CloseHandle(readOverlapped_.hEvent);
    }
}

bool OverlappedHidDevice::CancelAndAwait(OVERLAPPED& overlapped, DWORD& count) {
    CancelIoEx(file_, &overlapped);
    return GetOverlappedResult(file_, &overlapped, &count, TRUE) != FALSE;
}

bool OverlappedHidDevice::Write(const HidReport& report, int timeoutMs) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (overlapped.hEvent == nullptr) {
        return false;
    }
    bool written = false;
    if (WriteFile(file_, report.data(), static_cast<DWORD>(report.size()), nullptr, &overlapped) ||
        GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(overlapped.hEvent, WaitBound(timeoutMs)) == WAIT_OBJECT_0) {
            DWORD count = 0;
            written = GetOverlappedResult(file_, &overlapped, &count, TRUE) != FALSE;
        } else {
            // The write may complete while it is being cancelled: then the report went out.
            DWORD count = 0;
            const bool completed = CancelAndAwait(overlapped, count);
            written = OutcomeOfCancelledWrite(completed, count);
        }
    }
    CloseHandle(overlapped.hEvent);
    return written;
}

ReadOutcome OverlappedHidDevice::Read(HidReport& buffer, int timeoutMs) {
    DWORD count = 0;
    if (!ReadFile(file_, buffer.data(), static_cast<DWORD>(buffer.size()), &count, &readOverlapped_) &&
        GetLastError() != ERROR_IO_PENDING) {
        return {ReadStatus::Failed, 0};
    }
    if (timeoutMs >= 0 && WaitForSingleObject(readOverlapped_.hEvent, WaitBound(timeoutMs)) != WAIT_OBJECT_0) {
        const bool completed = CancelAndAwait(readOverlapped_, count);
        return OutcomeOfCancelledRead(completed, count);
    }
    if (!GetOverlappedResult(file_, &readOverlapped_, &count, TRUE)) {
        return {ReadStatus::Failed, 0};
    }
    return {ReadStatus::Completed, static_cast<int>(count)};
}

}  // namespace lunafer::win32
