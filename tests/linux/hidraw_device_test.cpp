#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hid/linux/hidraw_device.h"
#include "hid/report_link.h"
#include "hid/sim/virtual_dongle.h"
#include "protocol/commands.h"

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

}  // namespace
}  // namespace lunafer::testing
