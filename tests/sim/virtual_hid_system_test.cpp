#include "hid/sim/virtual_hid_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hid/device_path.h"
#include "hid/report_link.h"
#include "protocol/info_reply.h"
#include "protocol/requests.h"
#include "tests/support/wanted_ids.h"

namespace lunafer::sim {
namespace {

using lunafer::testing::WantedIds;

constexpr int FULL = static_cast<int>(HID_REPORT_SIZE);

std::unique_ptr<HidDevice> OpenOk(VirtualHidSystem& system, const std::string& path) {
    OpenResult result = system.Open(path);
    EXPECT_EQ(result.error, OpenError::None);
    EXPECT_NE(result.device, nullptr);
    return std::move(result.device);
}

bool IsDonglePath(const std::string& path) {
    return MatchDevicePath(path, WANTED_VID, WANTED_PID);
}

// One read as a word: T time-out, F failure, else "count:byte0:byte1".
std::string ReadWord(HidDevice& device, int timeoutMs) {
    HidReport buffer{};
    const ReadOutcome outcome = device.Read(buffer, timeoutMs);
    if (outcome.status == ReadStatus::TimedOut) {
        return "T";
    }
    if (outcome.status == ReadStatus::Failed) {
        return "F";
    }
    char word[16];
    std::snprintf(word, sizeof word, "%d:%02x:%02x", outcome.count, buffer[0], buffer[1]);
    return word;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

TEST(VirtualHidSystemPaths, DonglePathFollowsThePathRuleAndForeignOnesDoNot) {
#ifdef _WIN32
    EXPECT_EQ(VirtualDonglePath(1), "\\\\?\\hid#" + WantedIds() + "#sim&1&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_NE(VirtualDonglePath(42).find("#sim&1&002a#"), std::string::npos);
#else
    // As the hidraw adapter's paths: a node that a shell takes unquoted, then the ids.
    EXPECT_EQ(VirtualDonglePath(1), "/dev/hidraw-sim1#" + WantedIds());
    EXPECT_EQ(VirtualDonglePath(42), "/dev/hidraw-sim42#" + WantedIds());
#endif

    VirtualHidSystem system;
    const auto dongle = PopulateScenario(system);
    const auto paths = system.ListInterfacePaths();
    ASSERT_TRUE(paths.has_value());
    ASSERT_GE(paths->size(), 3U);
    std::set<std::string> nodes;  // each interface has its own
    for (const std::string& path : *paths) {
        nodes.insert(path.substr(0, path.rfind('#')));
    }
    EXPECT_EQ(nodes.size(), paths->size());
    EXPECT_FALSE(IsDonglePath(paths->front()));  // foreign interfaces come first
    int matches = 0;
    for (const std::string& path : *paths) {
        matches += IsDonglePath(path) ? 1 : 0;
    }
    EXPECT_EQ(matches, 1);
    EXPECT_TRUE(system.dongle(dongle).AnswersStatusQuery());
    EXPECT_TRUE(system.dongle(dongle).TakesAddressChange());

    VirtualHidSystem bare;
    PopulateScenario(bare, {FirmwareConfig{}, false});
    EXPECT_EQ(bare.ListInterfacePaths(), std::vector<std::string>{VirtualDonglePath()});
}

TEST(VirtualHidSystemPlug, UnplugAndPlugChangeTheListingAndTellTheListener) {
    VirtualHidSystem system;
    const auto mouse = system.AddForeignInterface(VirtualInterfacePath("vid_046d&pid_c077", 1));
    const auto first = system.AddDongle();
    const auto second = system.AddDongle({}, VirtualDonglePath(2));
    std::vector<DeviceChange> events;
    system.SetPlugListener([&](DeviceChange event) { events.push_back(event); });

    system.Unplug(first);
    system.Unplug(first);  // already out: nothing happens
    EXPECT_FALSE(system.IsPlugged(first));
    EXPECT_EQ(system.ListInterfacePaths(),
              (std::vector<std::string>{VirtualInterfacePath("vid_046d&pid_c077", 1), VirtualDonglePath(2)}));
    system.Plug(first);
    system.Plug(first);
    EXPECT_EQ(system.ListInterfacePaths(), (std::vector<std::string>{VirtualInterfacePath("vid_046d&pid_c077", 1),
                                                                     VirtualDonglePath(1), VirtualDonglePath(2)}));
    EXPECT_EQ(events, (std::vector<DeviceChange>{DeviceChange::Removal, DeviceChange::Arrival}));
    EXPECT_TRUE(system.IsPlugged(mouse));
    EXPECT_TRUE(system.IsPlugged(second));
}

TEST(VirtualHidSystemPlug, DeviceOpenedBeforeAnUnplugStaysBrokenAfterReplug) {
    VirtualHidSystem system;
    const auto first = system.AddDongle();
    const auto second = system.AddDongle({}, VirtualDonglePath(2));
    auto stale = OpenOk(system, VirtualDonglePath(1));
    auto other = OpenOk(system, VirtualDonglePath(2));
    ASSERT_TRUE(stale->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));

    system.Unplug(first);
    EXPECT_EQ(system.Open(VirtualDonglePath(1)).error, OpenError::NotFound);
    system.Plug(first);
    HidReport buffer{};
    EXPECT_FALSE(stale->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(stale->Read(buffer, 200).status, ReadStatus::Failed);  // queued replies are gone too
    EXPECT_EQ(system.writes(first).count(), 1U);

    auto fresh = OpenOk(system, VirtualDonglePath(1));
    EXPECT_TRUE(fresh->Write(BuildPairingStatusRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(ReadWord(*fresh, 30), "64:01:51");
    EXPECT_EQ(ReadWord(*other, 30), "T");  // the other dongle neither broke nor answered
    EXPECT_EQ(system.writes(second).count(), 0U);
    EXPECT_EQ(system.opensOf(first), 2);
    EXPECT_EQ(system.openDeviceCount(), 3);
    stale.reset();
    EXPECT_EQ(system.openDeviceCount(), 2);
}

TEST(VirtualHidSystemOpen, FailsWithTheErrorOfItsCause) {
    struct Case {
        const char* name;
        void (*arrange)(VirtualHidSystem&, VirtualHidSystem::InterfaceId);
        std::string path;
        OpenError expected;
    };
    const Case cases[] = {
        {"unknown path", [](VirtualHidSystem&, VirtualHidSystem::InterfaceId) {}, VirtualDonglePath(9),
         OpenError::NotFound},
        {"unplugged", [](VirtualHidSystem& s, VirtualHidSystem::InterfaceId id) { s.Unplug(id); }, VirtualDonglePath(),
         OpenError::NotFound},
        {"busy", [](VirtualHidSystem& s, VirtualHidSystem::InterfaceId id) { s.SetOpenError(id, OpenError::Busy); },
         VirtualDonglePath(), OpenError::Busy},
        {"denied",
         [](VirtualHidSystem& s, VirtualHidSystem::InterfaceId id) { s.SetOpenError(id, OpenError::PermissionDenied); },
         VirtualDonglePath(), OpenError::PermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualHidSystem system;
        const auto id = system.AddDongle();
        c.arrange(system, id);
        const OpenResult result = system.Open(c.path);
        EXPECT_EQ(result.error, c.expected);
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(system.opensOf(id), 0);
        EXPECT_EQ(system.openDeviceCount(), 0);
    }

    VirtualHidSystem system;
    const auto id = system.AddDongle();
    system.SetOpenError(id, OpenError::Busy);
    system.SetOpenError(id, OpenError::None);
    EXPECT_NE(OpenOk(system, VirtualDonglePath()), nullptr);
}

TEST(VirtualHidSystemOpen, ListingCanFail) {
    VirtualHidSystem system;
    system.AddDongle();
    system.SetListingFails(true);
    EXPECT_EQ(system.ListInterfacePaths(), std::nullopt);
    system.SetListingFails(false);
    EXPECT_EQ(system.ListInterfacePaths(), std::vector<std::string>{VirtualDonglePath()});
}

TEST(VirtualHidSystemExchange, InfoQueryRepliesReachTheToolUnchanged) {
    FirmwareConfig firmware;
    firmware.infoText2 = "second line";
    VirtualHidSystem system;
    const auto id = system.AddDongle(firmware);
    auto device = OpenOk(system, VirtualDonglePath());
    ASSERT_TRUE(WriteOutputReport(*device, BuildGetInfoRequest()));
    HidReport inReport{};
    HidReport first{};
    HidReport second{};
    EXPECT_EQ(ReadInputReport(*device, inReport, first, 200), FULL);
    EXPECT_EQ(ReadInputReport(*device, inReport, second, 200), FULL);
    EXPECT_EQ(ExtractInfoText(first), firmware.infoText1);
    EXPECT_EQ(ExtractInfoText(second), "second line");
    EXPECT_EQ(system.writes(id).last(), std::vector<HidReport>{BuildGetInfoRequest()});
    EXPECT_EQ(system.dongle(id).writesSeen(), 1);
}

TEST(VirtualHidSystemExchange, ReadsWaitOnTheVirtualClockAndLateRepliesStayQueued) {
    VirtualHidSystem system;
    const auto id = system.AddDongle();
    system.faults(id).replyDelayMs = 50;
    auto device = OpenOk(system, VirtualDonglePath());
    ASSERT_TRUE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));

    HidReport buffer{};
    buffer.fill(0xEE);
    EXPECT_EQ(device->Read(buffer, 30).status, ReadStatus::TimedOut);
    EXPECT_EQ(buffer[1], 0xEE);  // untouched
    EXPECT_EQ(system.nowMs(), 30);
    const ReadOutcome late = device->Read(buffer, 30);
    EXPECT_EQ(late.status, ReadStatus::Completed);
    EXPECT_EQ(late.count, FULL);
    EXPECT_EQ(buffer[1], CMD_GET_INFO);
    EXPECT_EQ(system.nowMs(), 50);  // only as long as the reply took
    EXPECT_EQ(ReadWord(*device, -1), "64:01:0d");
    EXPECT_EQ(ReadWord(*device, -1), "T");  // nothing queued: no hang
    EXPECT_EQ(system.nowMs(), 50);

    ASSERT_TRUE(device->Write(BuildPairingStatusRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(ReadWord(*device, -1), "64:01:51");
    EXPECT_EQ(system.nowMs(), 100);
}

TEST(VirtualHidSystemFaults, EachFaultActsAsLongAsItsCountLasts) {
    struct Case {
        const char* name;
        HidReport request;
        void (*arm)(FaultPlan&);
        std::string transcript;  // two rounds of one write and three 30 ms reads
        std::size_t writesLogged;
    };
    const HidReport status = BuildPairingStatusRequest();
    const HidReport info = BuildGetInfoRequest();
    const Case cases[] = {
        {"none", status, [](FaultPlan&) {}, "W+ 64:01:51 T T W+ 64:01:51 T T", 2},
        {"fail write", status, [](FaultPlan& f) { f.failWrites = 1; }, "W- T T T W+ 64:01:51 T T", 1},
        {"stuck write", status, [](FaultPlan& f) { f.stuckWrites = 1; }, "W- T T T W+ 64:01:51 T T", 1},
        {"late write", status, [](FaultPlan& f) { f.lateWrites = 1; }, "W- 64:01:51 T T W+ 64:01:51 T T", 2},
        {"stream every 40 ms", status, [](FaultPlan& f) { f.strayReportPeriodMs = 40; },
         "W+ 64:01:51 T 64:01:7e W+ 64:01:51 T 64:01:7e", 2},
        {"fail read", status, [](FaultPlan& f) { f.failReads = 1; }, "W+ F 64:01:51 T W+ 64:01:51 T T", 2},
        {"fail all reads", status, [](FaultPlan& f) { f.failAllReads = true; }, "W+ F F F W+ F F F", 2},
        {"silent", status, [](FaultPlan& f) { f.silent = true; }, "W+ T T T W+ T T T", 2},
        {"zero id", status, [](FaultPlan& f) { f.zeroIdReplies = 1; }, "W+ 64:00:51 T T W+ 64:01:51 T T", 2},
        {"short", status, [](FaultPlan& f) { f.shortReplies = 1; }, "W+ 10:01:51 T T W+ 64:01:51 T T", 2},
        {"stray before status", status, [](FaultPlan& f) { f.strayRepliesBefore = 1; },
         "W+ 64:01:0d 64:01:51 T W+ 64:01:51 T T", 2},
        {"stray before info", info, [](FaultPlan& f) { f.strayRepliesBefore = 1; },
         "W+ 64:01:51 64:01:0d 64:01:0d W+ 64:01:0d 64:01:0d T", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualHidSystem system;
        const auto id = system.AddDongle();
        c.arm(system.faults(id));
        auto device = OpenOk(system, VirtualDonglePath());
        std::vector<std::string> words;
        for (int round = 0; round < 2; ++round) {
            words.push_back(device->Write(c.request, WRITE_TIMEOUT_MS) ? "W+" : "W-");
            for (int read = 0; read < 3; ++read) {
                words.push_back(ReadWord(*device, 30));
            }
        }
        EXPECT_EQ(words, Words(c.transcript));
        EXPECT_EQ(system.writes(id).count(), c.writesLogged);
        EXPECT_EQ(system.dongle(id).writesSeen(), static_cast<int>(c.writesLogged));
    }
}

TEST(VirtualHidSystemFaults, StuckWriteWaitsOutTheCallersBound) {
    VirtualHidSystem system;
    const auto id = system.AddDongle();
    system.faults(id).stuckWrites = 1;
    auto device = OpenOk(system, VirtualDonglePath());
    EXPECT_FALSE(device->Write(BuildEnterPairingRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(system.nowMs(), WRITE_TIMEOUT_MS);
    EXPECT_EQ(system.dongle(id).status().dongleState, 3);  // the firmware never saw it
}

TEST(VirtualHidSystemFaults, LateWriteIsAnsweredAfterTheCallersBound) {
    VirtualHidSystem system;
    const auto id = system.AddDongle();
    system.faults(id).lateWrites = 1;
    auto device = OpenOk(system, VirtualDonglePath());
    EXPECT_FALSE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(system.nowMs(), WRITE_TIMEOUT_MS);
    EXPECT_EQ(device->NowMs(), WRITE_TIMEOUT_MS);  // the device reads by the same clock
    EXPECT_EQ(ReadWord(*device, 0), "64:01:0d");
}

TEST(VirtualHidSystemDevices, ForeignInterfaceTakesWritesAndNeverAnswers) {
    VirtualHidSystem system;
    const std::string path = VirtualInterfacePath(WantedIds(0), 3);
    const auto id = system.AddForeignInterface(path);
    auto device = OpenOk(system, path);
    EXPECT_TRUE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(ReadWord(*device, 200), "T");
    EXPECT_EQ(ReadWord(*device, -1), "T");
    EXPECT_EQ(system.writes(id).count(), 1U);
}

TEST(VirtualHidSystemDevices, EachDeviceGetsTheRepliesThatCameAfterItsOpen) {
    VirtualHidSystem system;
    system.AddDongle();
    auto first = OpenOk(system, VirtualDonglePath());
    ASSERT_TRUE(first->Write(BuildPairingStatusRequest(), WRITE_TIMEOUT_MS));
    auto second = OpenOk(system, VirtualDonglePath());
    EXPECT_EQ(ReadWord(*second, 30), "T");  // a new open sees no stale reply
    ASSERT_TRUE(second->Write(BuildPairingStatusRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(ReadWord(*first, 30), "64:01:51");
    EXPECT_EQ(ReadWord(*first, 30), "64:01:51");
    EXPECT_EQ(ReadWord(*second, 30), "64:01:51");
}

TEST(VirtualHidSystemDevices, UnreadRepliesAreBounded) {
    VirtualHidSystem system;
    system.AddDongle();
    auto device = OpenOk(system, VirtualDonglePath());
    for (std::size_t i = 0; i < REPLY_QUEUE_CAPACITY; ++i) {
        ASSERT_TRUE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    }
    std::size_t delivered = 0;
    while (ReadWord(*device, 0) != "T") {
        ++delivered;
    }
    EXPECT_EQ(delivered, REPLY_QUEUE_CAPACITY);
}

// A dongle left polling for a day keeps the count of what it was written and the last few reports
// only, in the order they came: its memory stays flat.
TEST(VirtualHidSystemDevices, WrittenReportsAreCountedAndOnlyTheLastAreKept) {
    VirtualHidSystem system;
    const std::string path = VirtualInterfacePath(WantedIds(0), 3);
    const auto id = system.AddForeignInterface(path);
    auto device = OpenOk(system, path);
    const auto numbered = [](std::size_t n) {
        HidReport report{};
        report[1] = static_cast<std::uint8_t>(n);
        report[2] = static_cast<std::uint8_t>(n >> 8);
        return report;
    };
    constexpr std::size_t WRITTEN = 3 * WrittenReports::KEPT + 5;
    for (std::size_t n = 0; n < WRITTEN; ++n) {
        ASSERT_TRUE(device->Write(numbered(n), WRITE_TIMEOUT_MS));
    }
    const WrittenReports& writes = system.writes(id);
    EXPECT_EQ(writes.count(), WRITTEN);
    const std::vector<HidReport> kept = writes.last();
    ASSERT_EQ(kept.size(), WrittenReports::KEPT);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], numbered(WRITTEN - WrittenReports::KEPT + i)) << i;
    }
    EXPECT_EQ(writes.latest(), numbered(WRITTEN - 1));
}

TEST(VirtualHidSystemDevices, DeviceOutlivingTheSystemFailsSafely) {
    auto system = std::make_unique<VirtualHidSystem>();
    system->AddDongle();
    auto device = OpenOk(*system, VirtualDonglePath());
    ASSERT_TRUE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    system.reset();
    HidReport buffer{};
    EXPECT_FALSE(device->Write(BuildGetInfoRequest(), WRITE_TIMEOUT_MS));
    EXPECT_EQ(device->Read(buffer, 200).status, ReadStatus::Failed);
    EXPECT_EQ(buffer, HidReport{});
}

}  // namespace
}  // namespace lunafer::sim
