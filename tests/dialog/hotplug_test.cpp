/*
 * Checks what arrivals and removals do to the dialog's link, texts and poll timer. The first group
 * sends them while the dialog is idle. The second sends them from inside a message box, while the
 * call that opened the box has still to finish and must cope with a link that was closed or
 * replaced meanwhile. Two counts tell the outcomes apart: opensOf() grows with each reconnect, and
 * openDeviceCount() above 1 would mean that an old link was left open.
 */
#include "hid/win32/device_change_message.h"
#include "tests/dialog/dialog_fixture.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

constexpr const char* kMouse = R"(\\?\hid#vid_046d&pid_c077#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";

class HotplugTest : public DialogTest {};

TEST_F(HotplugTest, PluggingTheDongleInConnectsAfterTheSettleWait) {
    const auto dongle = hid.AddDongle();
    hid.Unplug(dongle);
    Start();
    ASSERT_EQ(Text(IDC_CONN_STATUS), "Disconnected");

    Plug(dongle);
    // Exactly one wait is recorded, so the start without a dongle did not sleep; the 500 ms belong
    // to the arrival.
    EXPECT_EQ(host.sleeps, std::vector<unsigned>{500});
    EXPECT_EQ(host.debugLines[1], texts::DEBUG_ARRIVAL);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(Colour(IDC_CONN_STATUS), colours::DARK_GREEN);
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
}

TEST_F(HotplugTest, PullingTheDongleDisconnectsAndKeepsThePairingTexts) {
    const auto dongle = hid.AddDongle();
    Start();
    // One poll fills the pairing texts first; with the start-up texts still in place, keeping them
    // and resetting them would look the same.
    Tick();
    const auto pairing = PairingTexts();
    const auto dongleColour = Colour(IDC_DONGLE_STATE);

    Unplug(dongle);
    EXPECT_EQ(host.debugLines.back(), texts::DEBUG_REMOVE_COMPLETE);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_EQ(Colour(IDC_CONN_STATUS), colours::RED);
    EXPECT_EQ(Text(IDC_INFO_LINE1), "Default");
    EXPECT_EQ(Text(IDC_INFO_LINE2), "Default");
    EXPECT_FALSE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_EQ(hid.openDeviceCount(), 0);
    EXPECT_EQ(PairingTexts(), pairing);
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), dongleColour);
}

TEST_F(HotplugTest, RemovingAnotherDeviceLeavesTheWorkingDongleAlone) {
    const auto mouse = hid.AddForeignInterface(kMouse);
    const auto dongle = hid.AddDongle();
    Start();
    const auto writes = WritesOf(dongle);

    // The event does not say which device went, so the dialog has to find out for itself whether
    // its own dongle is still there.
    Unplug(mouse);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
    Tick();
    EXPECT_EQ(WritesOf(dongle), writes + 1);  // still polling
}

TEST_F(HotplugTest, AnotherDeviceArrivingReconnectsTheDongle) {
    const auto mouse = hid.AddForeignInterface(kMouse);
    const auto dongle = hid.AddDongle();
    hid.Unplug(mouse);
    Start();

    Plug(mouse);
    // One open at the start and one for the mouse's arrival. With a single device open afterwards,
    // the first link was closed and not left beside the second.
    EXPECT_EQ(hid.opensOf(dongle), 2);
    EXPECT_EQ(hid.openDeviceCount(), 1);
    EXPECT_EQ(host.timerStarts, 2);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
}

TEST_F(HotplugTest, ARemovalWhileNothingIsOpenResetsTextsAndKillsNoTimer) {
    Start();
    // A planted text shows that the removal writes the line again even with no link to close.
    host.control(IDC_INFO_LINE1).SetWindowText("stale");
    const int kills = host.timerKills;
    RemoveComplete();
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_EQ(Text(IDC_INFO_LINE1), "Default");
    EXPECT_EQ(host.timerKills, kills);
}

TEST_F(HotplugTest, OtherEventTypesChangeNothing) {
    const auto dongle = hid.AddDongle();
    Start();
    // None of these codes may pass for an arrival or a removal: an arrival would raise opensOf()
    // to 2.
    for (std::uint32_t type : {0x8001u, 0x8003u, 0x0007u, 0x8006u}) {
        EXPECT_TRUE(dlg.OnDeviceChange(win32::DeviceChangeOfMessage(type)));
    }
    EXPECT_EQ(hid.opensOf(dongle), 1);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
}

TEST_F(HotplugTest, UnplugAndReplugComeBackConnected) {
    const auto dongle = hid.AddDongle();
    Start();
    for (int round = 0; round < 3; ++round) {
        Unplug(dongle);
        ASSERT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
        Plug(dongle);
        ASSERT_EQ(Text(IDC_CONN_STATUS), "Connected");
        Tick();
        EXPECT_NE(Text(IDC_DONGLE_PAR1), "Default");
    }
    // A link left open in one of the three rounds would add to this count.
    EXPECT_EQ(hid.openDeviceCount(), 1);
}

// Message boxes run their own message loop: ticks and device events reach the dialog meanwhile.
class NestedEventsTest : public DialogTest {};

TEST_F(NestedEventsTest, TheDonglePulledWhileTheWriteErrorIsShown) {
    const auto dongle = hid.AddDongle();
    // The first write is the information request sent within Start(), so the box opens there and
    // the action below runs before Start() returns.
    hid.faults(dongle).failWrites = 1;
    host.WhileNextMessageBoxIsOpen([&] {
        Tick();
        Unplug(dongle);
    });
    Start();

    EXPECT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_FALSE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_EQ(hid.openDeviceCount(), 0);
}

TEST_F(NestedEventsTest, TheDongleArrivingWhileTheListingErrorIsShown) {
    hid.SetListingFails(true);
    const auto dongle = hid.AddDongle();
    host.WhileNextMessageBoxIsOpen([&] {
        hid.SetListingFails(false);
        Arrival();
    });
    Start();

    EXPECT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
    // The arrival inside the box made the link. The outer connection attempt, resuming after its
    // failed listing, must neither open the dongle again nor put the status back to disconnected.
    EXPECT_EQ(hid.opensOf(dongle), 1);
}

TEST_F(NestedEventsTest, ATickAndAReconnectWhileAWarningIsShown) {
    const auto dongle = hid.AddDongle(OldFirmware());
    Start();
    host.WhileNextMessageBoxIsOpen([&] {
        Tick();
        Arrival();
    });
    // Old firmware does not raise the address change capability, so the button leads to a warning
    // box, and the tick and the reconnect happen inside it.
    dlg.OnBnClicked(IDC_CHANGE_PAIR_ADDR);

    EXPECT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(hid.opensOf(dongle), 2);
    EXPECT_EQ(hid.openDeviceCount(), 1);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
}

TEST_F(NestedEventsTest, AReconnectWhileTheWriteErrorIsShownLeavesOneLink) {
    const auto dongle = hid.AddDongle();
    hid.faults(dongle).failWrites = 1;
    host.WhileNextMessageBoxIsOpen([&] { Arrival(); });
    Start();

    EXPECT_EQ(hid.opensOf(dongle), 2);
    EXPECT_EQ(hid.openDeviceCount(), 1);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
}

}  // namespace
}  // namespace lunafer::testing
