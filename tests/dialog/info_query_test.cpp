#include "hid/reply_wait.h"
#include "protocol/requests.h"
#include "tests/dialog/dialog_fixture.h"

namespace lunafer::testing {
namespace {

class InfoQueryTest : public DialogTest {};

TEST_F(InfoQueryTest, StrayRepliesBeforeTheAnswerArePassedOver) {
    const auto dongle = hid.AddDongle();
    // If either stray were taken for an answer, the two lines would not both match the dongle's
    // texts.
    hid.faults(dongle).strayRepliesBefore = 2;
    Start();

    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
    EXPECT_EQ(Text(IDC_INFO_LINE2), hid.dongle(dongle).config().infoText2);
    EXPECT_TRUE(dlg.IsPollEnabled());
}

TEST_F(InfoQueryTest, ASlowDongleIsWaitedFor) {
    const auto dongle = hid.AddDongle();
    // With reads of 200 ms, the first two come back empty at 200 and 400 ms and the third gets the
    // reply at 450 ms, well before the fifth empty read that ends the wait.
    hid.faults(dongle).replyDelayMs = 450;  // more than two reads' time-out
    Start();
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
}

TEST_F(InfoQueryTest, ASilentDongleReleasesTheWindowWithDefaultLines) {
    const auto dongle = hid.AddDongle();
    hid.faults(dongle).silent = true;
    const auto before = hid.nowMs();
    Start();

    // The status follows the open device, not its answers, so a silent dongle still counts as
    // connected.
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(Text(IDC_INFO_LINE1), "Default");
    EXPECT_EQ(Text(IDC_INFO_LINE2), "Default");
    EXPECT_FALSE(dlg.IsPollEnabled());
    EXPECT_TRUE(host.messageBoxes.empty());
    // This is the budget of a single reply, five empty reads of 200 ms or 1000 ms: once the first
    // reply is given up, there is no time left for a full wait for the second.
    EXPECT_LE(hid.nowMs() - before, ReplyWaitBudget{}.emptyReads * INFO_READ_TIMEOUT_MS);
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
}

// Reports of other commands keep coming, every 190 ms: each reply is still waited for about a
// second only, and a reply that does come is found among them.
TEST(InfoQueryStreamTest, AStreamOfOtherReportsHoldsTheWaitNoLongerThanItsTime) {
    struct Case {
        const char* name;
        bool silent;
        std::string_view line1;
    };
    const Case cases[] = {
        {"silent", true, "Default"},
        {"answering late", false, sim::CURRENT_FIRMWARE_INFO_TEXT1},
    };
    for (const Case& c : cases) {
        // Each case needs its own machine, because the bound below is compared with nowMs()
        // directly, with no start time taken off.
        sim::VirtualHidSystem machine;
        FakeWindowHost window;
        CLunaferDlg dialog{window, machine};
        window.Attach(&dialog);
        const auto dongle = machine.AddDongle();
        machine.faults(dongle).silent = c.silent;
        machine.faults(dongle).replyDelayMs = 450;
        // 190 ms is shorter than the 200 ms read time-out, so a report arrives before a read can
        // come back empty. Counting empty reads would not end this wait; the limit on total time
        // has to.
        machine.faults(dongle).strayReportPeriodMs = 190;
        dialog.OnInitDialog();

        EXPECT_EQ(window.Text(IDC_INFO_LINE1), c.line1) << c.name;
        EXPECT_LE(machine.nowMs(), ReplyWaitBudget{}.timeMs) << c.name;
        EXPECT_EQ(window.Text(IDC_CONN_STATUS), "Connected") << c.name;
    }
}

// The request reached the dongle, but the write was reported failed; while its box is open a poll
// tick comes (the timer still runs from the dongle before). The replies are the query's: line 1
// shows the first one, and the capabilities come from it.
TEST_F(InfoQueryTest, APollTickWhileTheQuerysBoxIsOpenLeavesItsRepliesAlone) {
    // This dongle raises polling but not address change. As capabilities stay raised, starting
    // with a fully capable one would hide whether the replacement's first reply was read at all.
    sim::FirmwareConfig pollsOnly;
    pollsOnly.infoText1 = "Lunafer Dongle,USB,2.4G,HID,20240101,FW1.2.0.0";
    const auto replacement = hid.AddDongle({}, sim::VirtualDonglePath(2));  // listed first once back
    hid.AddDongle(pollsOnly);
    hid.Unplug(replacement);
    Start();
    ASSERT_TRUE(dlg.IsPollEnabled());
    ASSERT_FALSE(dlg.IsAddrChangeSupported());

    hid.faults(replacement).lateWrites = 1;
    host.WhileNextMessageBoxIsOpen([&] {
        EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
        Tick();
    });
    // The replacement is listed first, so this arrival moves the link to it and sends the query
    // whose write is reported as failed.
    Plug(replacement);

    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "hid 错误0xe001");
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(replacement).config().infoText1);
    EXPECT_EQ(Text(IDC_INFO_LINE2), hid.dongle(replacement).config().infoText2);
    EXPECT_TRUE(dlg.IsAddrChangeSupported());
}

// The query's box is open when another dongle arrives and replaces the link: the old query reads
// nothing more, so the new link's poll ticks go on while the box stays open.
TEST_F(InfoQueryTest, AQueryWhoseLinkWasReplacedHoldsNoPollBack) {
    const auto replacement = hid.AddDongle({}, sim::VirtualDonglePath(2));  // listed first once back
    const auto before = hid.AddDongle();
    hid.Unplug(replacement);
    Start();

    // The query in Start() has already succeeded, so this fault hits the one sent by the Arrival()
    // below, which reconnects to the same dongle and opens the box.
    hid.faults(before).failWrites = 1;
    host.WhileNextMessageBoxIsOpen([&] {
        Plug(replacement);
        Tick();
        // Checked while the box is still open: the outer query has not returned, yet the tick must
        // already get its status from the new link.
        EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing  Successful !");
    });
    Arrival();
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    // After the box closes, the outer call must leave the replacement's link in place.
    EXPECT_EQ(dlg.OpenDevicePath(), sim::VirtualDonglePath(2));
}

TEST_F(InfoQueryTest, ReadsThatKeepFailingReleaseTheWindow) {
    const auto dongle = hid.AddDongle();
    hid.faults(dongle).failAllReads = true;
    // Start() has to return although no read succeeds, so failed reads must bring the wait to an
    // end too.
    Start();
    EXPECT_EQ(Text(IDC_INFO_LINE1), "Default");
    EXPECT_FALSE(dlg.IsPollEnabled());
}

TEST(InfoQueryWriteTest, AWriteThatFailsOrNeverCompletesWarnsAndTheWaitGoesOn) {
    struct Case {
        const char* name;
        void (*arm)(sim::FaultPlan&);
    };
    const Case cases[] = {
        {"failed", [](sim::FaultPlan& f) { f.failWrites = 1; }},
        {"never completes", [](sim::FaultPlan& f) { f.stuckWrites = 1; }},
    };
    for (const Case& c : cases) {
        sim::VirtualHidSystem machine;
        FakeWindowHost window;
        CLunaferDlg dialog{window, machine};
        window.Attach(&dialog);
        // The fault is armed before OnInitDialog() because the query goes out from there.
        c.arm(machine.faults(machine.AddDongle()));
        dialog.OnInitDialog();

        ASSERT_EQ(window.messageBoxes.size(), 1u) << c.name;
        EXPECT_EQ(window.messageBoxes[0].text, "hid 错误0xe001") << c.name;
        EXPECT_EQ(window.messageBoxes[0].caption, "提示") << c.name;
        EXPECT_EQ(window.messageBoxes[0].icon, MessageIcon::Warning) << c.name;
        EXPECT_EQ(window.Text(IDC_INFO_LINE1), "Default") << c.name;  // nothing was asked, nothing came
        EXPECT_TRUE(dialog.IsDeviceOpen()) << c.name;
    }
}

TEST_F(InfoQueryTest, OldFirmwareRaisesNeitherCapability) {
    hid.AddDongle(OldFirmware());
    Start();
    EXPECT_EQ(Text(IDC_INFO_LINE1), kOldFirmwareText);
    EXPECT_FALSE(dlg.IsPollEnabled());
    EXPECT_FALSE(dlg.IsAddrChangeSupported());
}

TEST_F(InfoQueryTest, CapabilitiesOnceRaisedStayAcrossAnOldDongle) {
    const auto fresh = hid.AddDongle();
    const auto old = hid.AddDongle(OldFirmware(), sim::VirtualDonglePath(2));
    // Taken out so that Start() meets the newer dongle and raises both capabilities before the old
    // one is seen.
    hid.Unplug(old);
    Start();
    Unplug(fresh);
    Plug(old);

    EXPECT_EQ(Text(IDC_INFO_LINE1), kOldFirmwareText);
    // The old firmware's text raises nothing, but it does not lower what the first dongle raised
    // either.
    EXPECT_TRUE(dlg.IsPollEnabled());
    EXPECT_TRUE(dlg.IsAddrChangeSupported());
}

TEST_F(InfoQueryTest, TheHiddenButtonWithoutADeviceOnlyWarns) {
    hid.AddForeignInterface("hid#vid_046d&pid_c077&mi_02");
    Start();
    // A planted text shows that the handler stops at the warning, before it would reset the lines.
    host.control(IDC_INFO_LINE1).SetWindowText("kept");
    dlg.OnBnClicked(IDC_GET_HID_INFO);

    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "hid Device not connected");
    EXPECT_EQ(host.messageBoxes[0].caption, "TIP");
    EXPECT_EQ(Text(IDC_INFO_LINE1), "kept");
}

TEST_F(InfoQueryTest, TheQueryWritesOneInformationRequest) {
    const auto dongle = hid.AddDongle();
    Start();
    ASSERT_EQ(WritesOf(dongle), 1u);
    EXPECT_EQ(hid.writes(dongle).last()[0], BuildGetInfoRequest());
}

}  // namespace
}  // namespace lunafer::testing
