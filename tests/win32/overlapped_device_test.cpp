#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "hid/win32/cancelled_io.h"
#include "hid/win32/overlapped_hid_device.h"
#include "protocol/hid_report.h"

namespace lunafer::win32 {
namespace {

// A message pipe stands in for the dongle's interface: the device holds the client end, opened
// for overlapped I/O as CreateFile opens a HID interface; the test plays the dongle on the other.
class OverlappedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        const std::wstring name =
            L"\\\\.\\pipe\\lunafer-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
        dongle_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, InBufferSize(), 0,
                                   nullptr);
        ASSERT_NE(dongle_, INVALID_HANDLE_VALUE);
        HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(client, INVALID_HANDLE_VALUE);
        device_ = std::make_unique<OverlappedHidDevice>(client);
    }
    void TearDown() override { CloseDongle(); }
    // What the dongle's side holds of reports not yet read.
    virtual DWORD InBufferSize() const { return 4096; }

    void CloseDongle() {
        if (dongle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(dongle_);
            dongle_ = INVALID_HANDLE_VALUE;
        }
    }

    // The dongle sends one report.
    void Send(const HidReport& report) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD count = 0;
        if (!WriteFile(dongle_, report.data(), 64, nullptr, &overlapped)) {
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        ASSERT_TRUE(GetOverlappedResult(dongle_, &overlapped, &count, TRUE));
        CloseHandle(overlapped.hEvent);
        ASSERT_EQ(count, 64u);
    }

    // The next report that reached the dongle.
    HidReport Receive() {
        HidReport report{};
        OVERLAPPED overlapped{};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD count = 0;
        if (!ReadFile(dongle_, report.data(), 64, nullptr, &overlapped)) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        }
        EXPECT_TRUE(GetOverlappedResult(dongle_, &overlapped, &count, TRUE));
        CloseHandle(overlapped.hEvent);
        EXPECT_EQ(count, 64u);
        return report;
    }

    HANDLE dongle_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<OverlappedHidDevice> device_;
};

HidReport Filled(std::uint8_t value) {
    HidReport report{};
    report.fill(value);
    return report;
}

TEST_F(OverlappedDeviceTest, AWrittenReportReachesTheDongleWhole) {
    const HidReport request = MakeOutputReport(0x51, {0xA1, 0xB2});
    ASSERT_TRUE(device_->Write(request, 1000));
    EXPECT_EQ(Receive(), request);
}

TEST_F(OverlappedDeviceTest, AReportWaitingIsReadWithOrWithoutALimit) {
    for (int timeoutMs : {200, 0, -1}) {
        SCOPED_TRACE(timeoutMs);
        const HidReport reply = MakeOutputReport(0x0D, {static_cast<std::uint8_t>(timeoutMs + 2)});
        Send(reply);
        HidReport buffer{};
        const ReadOutcome outcome = device_->Read(buffer, timeoutMs);
        EXPECT_EQ(outcome.status, ReadStatus::Completed);
        EXPECT_EQ(outcome.count, 64);
        EXPECT_EQ(buffer, reply);
    }
}

// A timed-out read is cancelled before the call returns: the buffer stays as it was, and the
// next report goes whole to the next read, not to the abandoned one.
TEST_F(OverlappedDeviceTest, ATimedOutReadLeavesNothingRunning) {
    HidReport buffer = Filled(0xAA);
    const ReadOutcome silent = device_->Read(buffer, 30);
    EXPECT_EQ(silent.status, ReadStatus::TimedOut);
    EXPECT_EQ(buffer, Filled(0xAA));

    const HidReport reply = MakeOutputReport(0x51, {0x02, 0x01});
    Send(reply);
    EXPECT_EQ(buffer, Filled(0xAA));
    HidReport next{};
    const ReadOutcome outcome = device_->Read(next, 1000);
    EXPECT_EQ(outcome.status, ReadStatus::Completed);
    EXPECT_EQ(next, reply);
}

// The dongle sends while the tool reads with no time to wait: reports land at every moment of a
// read's life, also between its time-out and its cancellation. Every one is delivered, in order.
TEST_F(OverlappedDeviceTest, NoReportIsLostToAReadThatTimesOut) {
    constexpr int kReports = 400;
    struct Sender {
        HANDLE pipe;
        static DWORD WINAPI Run(void* self) {
            const HANDLE pipe = static_cast<Sender*>(self)->pipe;
            OVERLAPPED overlapped{};
            overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            for (int i = 0; i < kReports; ++i) {
                const HidReport report =
                    MakeOutputReport(0x51, {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)});
                DWORD count = 0;
                if (!WriteFile(pipe, report.data(), 64, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
                    break;
                }
                if (!GetOverlappedResult(pipe, &overlapped, &count, TRUE)) {
                    break;
                }
                if (i % 7 == 0) {
                    Sleep(0);
                }
            }
            CloseHandle(overlapped.hEvent);
            return 0;
        }
    } sender{dongle_};
    const HANDLE thread = CreateThread(nullptr, 0, &Sender::Run, &sender, 0, nullptr);
    ASSERT_NE(thread, nullptr);

    int received = 0;
    const ULONGLONG giveUpAt = GetTickCount64() + 30'000;
    while (received < kReports && GetTickCount64() < giveUpAt) {
        HidReport buffer{};
        const ReadOutcome outcome = device_->Read(buffer, 0);
        if (outcome.status == ReadStatus::Completed) {
            ASSERT_EQ(buffer[2] | (buffer[3] << 8), received);
            ++received;
        } else {
            ASSERT_EQ(outcome.status, ReadStatus::TimedOut);
        }
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(received, kReports);
}

TEST_F(OverlappedDeviceTest, AGoneDeviceFailsReadsAndWrites) {
    CloseDongle();
    HidReport buffer = Filled(0x55);
    EXPECT_EQ(device_->Read(buffer, 200).status, ReadStatus::Failed);
    EXPECT_EQ(buffer, Filled(0x55));
    EXPECT_FALSE(device_->Write(MakeOutputReport(0x14), 1000));
}

// A dongle that keeps no report it has not read: each write waits until the dongle reads it.
class UnbufferedDongleTest : public OverlappedDeviceTest {
protected:
    DWORD InBufferSize() const override { return 0; }
};

// The dongle reads at its own pace while the tool writes with no time to wait: reports are taken
// at every moment of a write's life, also between its time-out and its cancellation. Every report
// that reached the dongle was reported written, and no other.
TEST_F(UnbufferedDongleTest, AWriteThatReachedTheDongleIsNeverReportedFailed) {
    constexpr int kWrites = 1500;
    struct Reader {
        HANDLE pipe;
        std::vector<int> received;
        volatile unsigned pace = 0;
        static DWORD WINAPI Run(void* self) {
            auto* reader = static_cast<Reader*>(self);
            OVERLAPPED overlapped{};
            overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            for (unsigned n = 0;; ++n) {
                HidReport report{};
                DWORD count = 0;
                if (!ReadFile(reader->pipe, report.data(), 64, nullptr, &overlapped) &&
                    GetLastError() != ERROR_IO_PENDING) {
                    break;
                }
                if (!GetOverlappedResult(reader->pipe, &overlapped, &count, TRUE) || report[1] != 0x51) {
                    break;  // the last report, or the pipe is gone
                }
                reader->received.push_back(report[2] | (report[3] << 8));
                // An uneven pace, so that reads fall at every point of the writes' waits.
                for (unsigned spin = (n * 7919u) % 60000u; spin > 0; spin = spin - 1) {
                    reader->pace = reader->pace + spin;
                }
            }
            CloseHandle(overlapped.hEvent);
            return 0;
        }
    } reader{dongle_, {}, 0};
    const HANDLE thread = CreateThread(nullptr, 0, &Reader::Run, &reader, 0, nullptr);
    ASSERT_NE(thread, nullptr);

    std::vector<int> written;
    for (int i = 0; i < kWrites; ++i) {
        const HidReport report =
            MakeOutputReport(0x51, {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)});
        if (device_->Write(report, 0)) {
            written.push_back(i);
        }
    }
    // The last report ends the reader; this write waits until it is read.
    EXPECT_TRUE(device_->Write(MakeOutputReport(0x14), -1));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_EQ(reader.received, written);
}

// A read or write whose wait timed out can still complete before CancelIoEx reaches it; the
// awaited result then says so: the report a read brought must not be lost, and a write that went
// out must not be reported failed (the window would show a spurious write-failed box). The rule
// that reads the awaited result is checked on its own too: a read's race cannot be forced here.
TEST(CancelledIoTest, AnOperationThatCompletedBeforeItsCancellationIsDone) {
    struct Case {
        bool completed;
        unsigned long count;
        ReadStatus status;
        int delivered;
        bool written;
    };
    const Case cases[] = {
        {true, 64, ReadStatus::Completed, 64, true},  // it completed while it was being cancelled
        {true, 10, ReadStatus::Completed, 10, true},  // a short read too; a write's count is not looked at
        {true, 0, ReadStatus::Completed, 0, true},    // a read of nothing, left to the caller's rule
        {false, 0, ReadStatus::TimedOut, 0, false},   // cancelled: nothing came, nothing went
        {false, 64, ReadStatus::TimedOut, 0, false},  // a failed result's count means nothing
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = OutcomeOfCancelledRead(c.completed, c.count);
        EXPECT_EQ(outcome.status, c.status) << c.completed << " " << c.count;
        EXPECT_EQ(outcome.count, c.delivered) << c.completed << " " << c.count;
        EXPECT_EQ(OutcomeOfCancelledWrite(c.completed, c.count), c.written) << c.completed << " " << c.count;
    }
}

}  // namespace
}  // namespace lunafer::win32
