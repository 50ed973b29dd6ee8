// Faults at every step of the link: the window stays consistent, the waits stay bounded, and a
// replug brings everything back.
#include "tests/dialog/dialog_fixture.h"

namespace lunafer::testing {
namespace {

// Plug events are posted to the window, as the system's notifications are, and delivered once
// the handler that caused them has returned.
class FaultsTest : public DialogTest {
protected:
    FaultsTest() {
        hid.SetPlugListener([this](DeviceChange event) { posted.push_back(event); });
    }

    void DeliverPosted() {
        while (!posted.empty()) {
            const DeviceChange event = posted.front();
            posted.erase(posted.begin());
            dlg.OnDeviceChange(event);
        }
    }

    void ExpectConsistent(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Text(IDC_CONN_STATUS) == "Connected", dlg.IsConnected());
        EXPECT_EQ(dlg.IsDeviceOpen(), dlg.IsConnected());
        EXPECT_EQ(host.TimerRunning(POLL_TIMER_ID), dlg.IsDeviceOpen());
        EXPECT_EQ(hid.openDeviceCount(), dlg.IsDeviceOpen() ? 1 : 0);
        EXPECT_EQ(Colour(IDC_CONN_STATUS), dlg.IsConnected() ? colours::DARK_GREEN : colours::RED);
    }

    void ExpectRecoversAfterReplug() {
        hid.faults(dongle) = {};
        hid.Unplug(dongle);
        hid.Plug(dongle);
        DeliverPosted();
        ExpectConsistent("after the replug");
        EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
        EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
        Tick();
        EXPECT_NE(Text(IDC_DONGLE_PAR1), "Default");
    }

    std::vector<DeviceChange> posted;
    sim::VirtualHidSystem::InterfaceId dongle = hid.AddDongle();
};

struct FaultCase {
    const char* name;
    bool armBeforeStart;  // the fault meets the start-up connection, or else the running poll
    void (*arm)(sim::FaultPlan&);
};

class FaultAtEveryStepTest : public FaultsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultAtEveryStepTest, TheWindowStaysConsistentAndRecovers) {
    const FaultCase& c = GetParam();
    if (c.armBeforeStart) {
        c.arm(hid.faults(dongle));
    }
    const auto startedAt = hid.nowMs();
    Start();
    // Two replies, each given up after five empty reads of 200 ms, and the write's own bound.
    EXPECT_LE(hid.nowMs() - startedAt, 2 * 5 * INFO_READ_TIMEOUT_MS + 1000);
    DeliverPosted();
    ExpectConsistent("after the start");

    if (!c.armBeforeStart) {
        c.arm(hid.faults(dongle));
    }
    for (int i = 0; i < 5; ++i) {
        const auto tickAt = hid.nowMs();
        Tick();
        EXPECT_LE(hid.nowMs() - tickAt, 1000 + STATUS_READ_TIMEOUT_MS);
        DeliverPosted();
        ExpectConsistent("after a tick");
    }
    ExpectRecoversAfterReplug();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultAtEveryStepTest,
    ::testing::Values(
        FaultCase{"UnplugDuringTheIdentificationWrite", true, [](sim::FaultPlan& f) { f.unplugAtWrite = 1; }},
        FaultCase{"UnplugDuringTheIdentificationRead", true, [](sim::FaultPlan& f) { f.unplugAtRead = 1; }},
        FaultCase{"UnplugBeforeTheSecondReply", true, [](sim::FaultPlan& f) { f.unplugAtRead = 2; }},
        FaultCase{"UnplugMidPollWrite", false, [](sim::FaultPlan& f) { f.unplugAtWrite = 2; }},
        FaultCase{"UnplugMidPollRead", false, [](sim::FaultPlan& f) { f.unplugAtRead = 3; }},
        FaultCase{"StopsAnswering", false, [](sim::FaultPlan& f) { f.silent = true; }},
        FaultCase{"NeverAnswers", true, [](sim::FaultPlan& f) { f.silent = true; }},
        FaultCase{"FloodOfStrayReportsAtStart", true, [](sim::FaultPlan& f) { f.floodStrayReports = true; }},
        FaultCase{"FloodOfStrayReportsWhilePolling", false, [](sim::FaultPlan& f) { f.floodStrayReports = true; }},
        FaultCase{"OpensThenFailsEveryRead", true, [](sim::FaultPlan& f) { f.failAllReads = true; }},
        FaultCase{"WritesThatNeverComplete", false, [](sim::FaultPlan& f) { f.stuckWrites = 3; }}),
    [](const auto& p) { return p.param.name; });

TEST_F(FaultsTest, AFloodDoesNotHideTheStatusWhenItStops) {
    Start();
    hid.faults(dongle).floodStrayReports = true;
    Tick(3);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Default");
    hid.faults(dongle).floodStrayReports = false;
    hid.dongle(dongle).replies().clear();
    Tick(5);  // the backlog of status replies drains one a tick; all of them are current
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing  Successful !");
}

TEST_F(FaultsTest, UnplugWhileAMessageBoxIsOpen) {
    Start();
    host.WhileNextMessageBoxIsOpen([&] {
        hid.Unplug(dongle);
        DeliverPosted();
        Tick();
    });
    dlg.OnBnClicked(IDC_GET_HID_INFO);  // connected: no box; the poll goes on
    hid.faults(dongle).failWrites = 1;
    dlg.OnBnClicked(IDC_GET_HID_INFO);  // the write fails: the box opens, the dongle goes meanwhile
    ExpectConsistent("after the box");
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    ExpectRecoversAfterReplug();
}

// A day of polling at 400 ms (216,000 ticks) with 10,000 arrivals and removals spread over it.
TEST_F(FaultsTest, ADayOfPollingWithTenThousandPlugEvents) {
    host.keepPaintHistory = false;
    Start();
    constexpr int kTicks = 216'000;
    constexpr int kPlugEvents = 10'000;
    constexpr int kTicksPerEvent = kTicks / kPlugEvents;
    int plugEvents = 0;
    for (int tick = 1; tick <= kTicks; ++tick) {
        Tick();
        if (tick % kTicksPerEvent == 0 && plugEvents < kPlugEvents) {
            if (hid.IsPlugged(dongle)) {
                hid.Unplug(dongle);
            } else {
                hid.Plug(dongle);
            }
            ++plugEvents;
            DeliverPosted();
        }
        if (tick % 5'000 == 0) {
            dlg.OnBnClicked(IDC_ENTER_PAIRING);
        }
    }
    EXPECT_EQ(plugEvents, kPlugEvents);
    ExpectConsistent("after a day");
    EXPECT_LE(host.messageBoxes.size(), static_cast<std::size_t>(kTicks / 5'000));  // only "not connected"
    ExpectRecoversAfterReplug();
}

}  // namespace
}  // namespace lunafer::testing
