#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "hid/linux/hidraw_device.h"
#include "hid/report_link.h"
#include "hid/sim/virtual_dongle.h"
#include "protocol/requests.h"

namespace lunafer::testing {
namespace {

// A hidraw-like node: a packet socket keeps each report whole, as hidraw does. The test holds the
// dongle's end and answers with the virtual dongle's firmware.
class HidrawDeviceTest : public ::testing::Test {
protected:
    HidrawDeviceTest() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        device = std::make_unique<linux_hid::HidrawDevice>(fds[0]);
        toolEnd = fds[0];
        dongleEnd = fds[1];
    }
    ~HidrawDeviceTest() override {
        if (dongleEnd >= 0) {
            ::close(dongleEnd);
        }
    }

    // The firmware takes what the tool wrote and sends its replies.
    void DongleAnswers() {
        HidReport request{};
        while (::read(dongleEnd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            firmware.HandleOutputReport(request);
        }
        for (const auto& reply : firmware.replies()) {
            ASSERT_EQ(::write(dongleEnd, reply.bytes.data(), static_cast<std::size_t>(reply.length)), reply.length);
        }
        firmware.replies().clear();
    }

    std::unique_ptr<linux_hid::HidrawDevice> device;
    int toolEnd = -1;  // owned by `device`
    int dongleEnd = -1;
    sim::VirtualDongle firmware;
};

TEST_F(HidrawDeviceTest, ExchangesTheInformationQueryWithTheFirmware) {
    ASSERT_TRUE(WriteOutputReport(*device, BuildGetInfoRequest()));
    DongleAnswers();
    HidReport inReport{};
    HidReport reply{};
    ASSERT_EQ(ReadInputReport(*device, inReport, reply, 200), 64);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x0D);
    ASSERT_EQ(ReadInputReport(*device, inReport, reply, 200), 64);
    EXPECT_EQ(reply[1], 0x0D);
}

TEST_F(HidrawDeviceTest, NothingWithinTheTimeOutLeavesTheBufferAlone) {
    HidReport buffer{};
    buffer.fill(0xAA);
    const ReadOutcome outcome = device->Read(buffer, 30);
    EXPECT_EQ(outcome.status, ReadStatus::TimedOut);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[63], 0xAA);
}

TEST_F(HidrawDeviceTest, ShortReportCompletesWithItsLength) {
    const std::uint8_t shortReport[10] = {0x01, 0x51};
    ASSERT_EQ(::write(dongleEnd, shortReport, sizeof shortReport), 10);
    HidReport buffer{};
    const ReadOutcome outcome = device->Read(buffer, 30);
    EXPECT_EQ(outcome.status, ReadStatus::Completed);
    EXPECT_EQ(outcome.count, 10);
}

TEST_F(HidrawDeviceTest, UnpluggedNodeFailsReadsAndWrites) {
    ::close(dongleEnd);
    dongleEnd = -1;
    HidReport buffer{};
    EXPECT_EQ(device->Read(buffer, 30).status, ReadStatus::Failed);
    EXPECT_FALSE(device->Write(BuildPairingStatusRequest(), 30));
}

HidReport Filled(std::uint8_t value) {
    HidReport report{};
    report.fill(value);
    return report;
}

// A node that stops taking reports: its write blocks in the kernel, as a hidraw write does while
// the USB transfer waits for its 5-second time-out. A blocking packet socket whose buffer is full
// of earlier reports blocks the same way.
class StuckWriteTest : public ::testing::Test {
protected:
    StuckWriteTest() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        const HidReport earlier = Filled(0xEE);
        while (::send(fds[0], earlier.data(), earlier.size(), MSG_DONTWAIT) == static_cast<ssize_t>(earlier.size())) {
            ++waiting;
        }
        device = std::make_unique<linux_hid::HidrawDevice>(fds[0]);
        dongleEnd = fds[1];
    }
    ~StuckWriteTest() override { ::close(dongleEnd); }

    // The dongle takes every report that reaches it until the tool's end is closed, waiting at
    // most ten seconds for each.
    std::vector<HidReport> TakeAllUntilClosed() {
        std::vector<HidReport> taken;
        for (;;) {
            pollfd entry{dongleEnd, POLLIN, 0};
            if (::poll(&entry, 1, 10'000) != 1) {
                ADD_FAILURE() << "the tool's end stayed open";
                return taken;
            }
            HidReport report{};
            if (::read(dongleEnd, report.data(), report.size()) <= 0) {
                return taken;
            }
            taken.push_back(report);
        }
    }

    bool ToolEndClosed() const {
        pollfd entry{dongleEnd, POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP) != 0;
    }

    std::unique_ptr<linux_hid::HidrawDevice> device;
    int dongleEnd = -1;
    std::size_t waiting = 0;  // earlier reports that fill the buffer
};

// The write in the kernel is not waited for past the bound, the next one is refused at once
// rather than queued behind it, and the stuck one goes through once the dongle takes reports.
TEST_F(StuckWriteTest, AWriteStillInTheKernelFailsAndTheNextFailsAtOnce) {
    ASSERT_GT(waiting, 0u);
    EXPECT_FALSE(device->Write(Filled(0x01), WRITE_TIMEOUT_MS));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->Write(Filled(0x02), 60'000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "waited for its bound";

    device.reset();
    const std::vector<HidReport> taken = TakeAllUntilClosed();
    ASSERT_EQ(taken.size(), waiting + 1);
    EXPECT_EQ(taken.back(), Filled(0x01));
}

// Closing the device does not wait for the stuck write, and the node stays open under it until it
// has returned: no write can reach a closed or reused descriptor.
TEST_F(StuckWriteTest, ClosingDoesNotWaitAndTheNodeOutlivesTheWrite) {
    EXPECT_FALSE(device->Write(Filled(0x03), WRITE_TIMEOUT_MS));
    device.reset();
    EXPECT_FALSE(ToolEndClosed());

    const std::vector<HidReport> taken = TakeAllUntilClosed();
    ASSERT_EQ(taken.size(), waiting + 1);
    EXPECT_EQ(taken.back(), Filled(0x03));
}

// Kernels before early 2020 never report a hidraw node writable in poll(), yet take the write.
// A packet socket does the same while its buffer is more than a quarter full.
TEST_F(HidrawDeviceTest, AWriteGoesThroughWhenPollNeverSaysWritable) {
    const HidReport earlier = Filled(0xEE);
    for (;;) {
        pollfd entry{toolEnd, POLLOUT, 0};
        ASSERT_GE(::poll(&entry, 1, 0), 0);
        if ((entry.revents & POLLOUT) == 0) {
            break;
        }
        ASSERT_EQ(::send(toolEnd, earlier.data(), earlier.size(), MSG_DONTWAIT), 64);
    }
    EXPECT_TRUE(device->Write(Filled(0x04), WRITE_TIMEOUT_MS));
}

}  // namespace
}  // namespace lunafer::testing
