#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hid/win32/cancelled_read.h"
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
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        ASSERT_NE(dongle_, INVALID_HANDLE_VALUE);
        HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(client, INVALID_HANDLE_VALUE);
        device_ = std::make_unique<OverlappedHidDevice>(client);
    }
    void TearDown() override { CloseDongle(); }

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

// A read whose wait timed out can still complete before CancelIoEx reaches it; the awaited
// result then says so, and the report it brought must not be lost. The race cannot be forced on
// real handles, so the rule that reads the awaited result is checked on its own.
TEST(CancelledReadTest, AReadThatCompletedBeforeItsCancellationIsDelivered) {
    struct Case {
        bool completed;
        unsigned long count;
        ReadStatus status;
        int delivered;
    };
    const Case cases[] = {
        {true, 64, ReadStatus::Completed, 64},  // the report landed while it was being cancelled
        {true, 10, ReadStatus::Completed, 10},  // a short one too
        {false, 0, ReadStatus::TimedOut, 0},    // cancelled: nothing came
        {false, 64, ReadStatus::TimedOut, 0},   // a failed result's count means nothing
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = OutcomeOfCancelledRead(c.completed, c.count);
        EXPECT_EQ(outcome.status, c.status) << c.completed << " " << c.count;
        EXPECT_EQ(outcome.count, c.delivered) << c.completed << " " << c.count;
    }
}

}  // namespace
}  // namespace lunafer::win32
