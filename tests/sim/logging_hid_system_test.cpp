// What lunafer.hid's debug lines say about a listing, the opens and the reports, and that nothing
// is made while they are off.
#include "hid/logging_hid_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/log.h"
#include "hid/sim/virtual_hid_system.h"
#include "protocol/requests.h"
#include "tests/support/captured_lines.h"

namespace lunafer {
namespace {

using CapturingSink = testing::CapturedLines;

struct Machine {
    sim::VirtualHidSystem virtualHid;
    sim::VirtualHidSystem::InterfaceId dongle = 0;
    Machine() {
        virtualHid.AddForeignInterface("/dev/hidraw-sim7#vid_046d&pid_c52b&mi_02");
        virtualHid.AddForeignInterface("/dev/hidraw-sim8#vid_1fc9&pid_e8d8&mi_00");
        dongle = virtualHid.AddDongle({}, "/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02");
    }
};

TEST(LoggingHidSystem, SaysWhatWasListedOpenedWrittenAndRead) {
    CapturingSink sink(true);
    Machine machine;
    LoggingHidSystem hid(machine.virtualHid);

    ASSERT_EQ(hid.ListInterfacePaths()->size(), 3u);
    machine.virtualHid.SetOpenError(machine.dongle, OpenError::Busy);
    EXPECT_EQ(hid.Open("/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02").error, OpenError::Busy);
    machine.virtualHid.SetOpenError(machine.dongle, OpenError::None);
    {
        OpenResult opened = hid.Open("/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02");
        ASSERT_NE(opened.device, nullptr);
        ASSERT_TRUE(opened.device->Write(BuildPairingStatusRequest(), 1000));
        HidReport reply{};
        ASSERT_EQ(opened.device->Read(reply, 100).status, ReadStatus::Completed);
        EXPECT_EQ(opened.device->Read(reply, 30).status, ReadStatus::TimedOut);
    }
    machine.virtualHid.SetListingFails(true);
    EXPECT_FALSE(hid.ListInterfacePaths());

    ASSERT_EQ(sink.lines().size(), 11u) << ::testing::PrintToString(sink.lines());
    const std::vector<std::string> expected = {
        "lunafer.hid: listing: 3 HID interfaces",
        "lunafer.hid: listing: /dev/hidraw-sim7#vid_046d&pid_c52b&mi_02: skipped, another device (not vid 0x1FC9, "
        "pid 0xE8D8)",
        "lunafer.hid: listing: /dev/hidraw-sim8#vid_1fc9&pid_e8d8&mi_00: skipped, not the pairing interface mi_02 (of "
        "vid 0x1FC9, pid 0xE8D8)",
        "lunafer.hid: listing: /dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02: the dongle's pairing interface (mi_02 of vid "
        "0x1FC9, pid 0xE8D8)",
        "lunafer.hid: open /dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02: failed, busy (another program holds it)",
        "lunafer.hid: open /dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02: opened as [1]",
        "lunafer.hid: [1] -> 64 bytes: 01 51 (62 zero bytes follow)",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.lines()[i], expected[i]);
    }
    EXPECT_TRUE(sink.lines()[7].starts_with("lunafer.hid: [1] <- 64 bytes: 01 51 ")) << sink.lines()[7];
    EXPECT_EQ(sink.lines()[8], "lunafer.hid: [1] <- nothing within 30 ms");
    EXPECT_EQ(sink.lines()[9], "lunafer.hid: [1] closed");
    EXPECT_EQ(sink.lines()[10], "lunafer.hid: listing: the HID interfaces could not be listed");
}

TEST(LoggingHidSystem, NumbersEachOpenAndKeepsTheDevicesClock) {
    CapturingSink sink(true);
    Machine machine;
    LoggingHidSystem hid(machine.virtualHid);
    OpenResult first = hid.Open("/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02");
    OpenResult second = hid.Open("/dev/hidraw-sim8#vid_1fc9&pid_e8d8&mi_00");
    ASSERT_NE(first.device, nullptr);
    ASSERT_NE(second.device, nullptr);
    EXPECT_EQ(sink.lines().back(), "lunafer.hid: open /dev/hidraw-sim8#vid_1fc9&pid_e8d8&mi_00: opened as [2]");
    // Reads wait by the virtual dongle's clock, not the steady clock.
    const std::int64_t before = first.device->NowMs();
    HidReport buffer{};
    EXPECT_EQ(first.device->Read(buffer, 250).status, ReadStatus::TimedOut);
    EXPECT_EQ(first.device->NowMs() - before, 250);
}

TEST(LoggingHidSystem, MakesNoLineWhileDebugLinesAreOff) {
    CapturingSink sink(false);
    Machine machine;
    LoggingHidSystem hid(machine.virtualHid);
    ASSERT_TRUE(hid.ListInterfacePaths());
    OpenResult opened = hid.Open("/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02");
    ASSERT_NE(opened.device, nullptr);
    ASSERT_TRUE(opened.device->Write(BuildGetInfoRequest(), 1000));
    HidReport reply{};
    EXPECT_EQ(opened.device->Read(reply, 100).status, ReadStatus::Completed);
    opened.device.reset();
    bool made = false;
    diag::Debug(diag::Category::Hid, [&] {
        made = true;
        return std::string("never made");
    });
    EXPECT_FALSE(made);
    EXPECT_TRUE(sink.lines().empty()) << ::testing::PrintToString(sink.lines());
    diag::Warning(diag::Category::Hid, "a warning is shown");
    EXPECT_EQ(sink.warnings(), std::vector<std::string>{"lunafer.hid: a warning is shown"});
}

}  // namespace
}  // namespace lunafer
