#include <QPushButton>

#include "app/linux/run.h"
#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// The program as `lunafer --simulate` runs it: the window, the dialog and the simulation's
// virtual dongle and plug events.
class WholeRunTest : public SimulatedWindowTest {
protected:
    QStringList PairingTexts() {
        return {Text(IDC_DONGLE_STATE),   Text(IDC_DONGLE_PAR1),   Text(IDC_DONGLE_PAR2),
                Text(IDC_KEYBOARD_STATE), Text(IDC_KEYBOARD_PAR1), Text(IDC_KEYBOARD_PAR2)};
    }
};

TEST_F(WholeRunTest, ConnectsAtStartAndShowsTheIdentification) {
    ASSERT_TRUE(window.Start());
    EXPECT_EQ(Text(IDC_CONN_STATUS), QStringLiteral("Connected"));
    const sim::FirmwareConfig& firmware = simulation.hid().dongle(simulation.dongleId()).config();
    EXPECT_EQ(Text(IDC_INFO_LINE1), QString::fromStdString(firmware.infoText1));
    EXPECT_EQ(Text(IDC_INFO_LINE2), QString::fromStdString(firmware.infoText2));
}

TEST_F(WholeRunTest, PollUpdatesEveryTickFromTheWindowsTimer) {
    ASSERT_TRUE(window.Start());
    window.show();
    const auto& writes = simulation.hid().writes(simulation.dongleId());
    // Each tick of the window's own 400 ms timer sends one status query and shows its reply.
    const std::size_t before = writes.count();
    ASSERT_TRUE(AwaitTextSets(IDC_DONGLE_STATE, 2));
    EXPECT_EQ(writes.count(), before + 2);
    EXPECT_EQ(writes.latest()[1], 0x51);
    EXPECT_EQ(Text(IDC_DONGLE_PAR1).size(), 14);  // "12-34-AB-05-00"
}

TEST_F(WholeRunTest, PairingMovesFromPairingToSuccessful) {
    ASSERT_TRUE(window.Start());
    window.show();
    QTest::mouseClick(window.ControlWidget(IDC_ENTER_PAIRING), Qt::LeftButton);
    ASSERT_TRUE(TickUntil(QStringLiteral("Pairing...")));
    EXPECT_EQ(dlg.DongleStateClass(), 1);
    EXPECT_EQ(Text(IDC_KEYBOARD_STATE), QStringLiteral("Pairing..."));
    ASSERT_TRUE(TickUntil(QStringLiteral("Pairing  Successful !")));
    EXPECT_EQ(dlg.DongleStateClass(), 2);
    EXPECT_EQ(Text(IDC_KEYBOARD_STATE), QStringLiteral("Pairing  Successful !"));
}

TEST_F(WholeRunTest, UnplugAndReplugThroughTheContextMenu) {
    ASSERT_TRUE(window.Start());
    dlg.OnTimer(POLL_TIMER_ID);
    const QStringList pairing = PairingTexts();
    EXPECT_FALSE(simulation.plugAction()->isEnabled());

    simulation.unplugAction()->trigger();
    ASSERT_TRUE(AwaitText(IDC_CONN_STATUS, QStringLiteral("Disconnected")));
    EXPECT_EQ(Text(IDC_INFO_LINE1), QStringLiteral("Default"));
    EXPECT_EQ(PairingTexts(), pairing);  // the pairing texts keep their last values
    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_TRUE(simulation.plugAction()->isEnabled());

    simulation.plugAction()->trigger();
    ASSERT_TRUE(AwaitText(IDC_CONN_STATUS, QStringLiteral("Connected")));
    EXPECT_NE(Text(IDC_INFO_LINE1), QStringLiteral("Default"));
    EXPECT_TRUE(dlg.IsPollEnabled());
}

TEST(ProgramEnd, EscapeEndsTheProgram) {
    QObject actionOwner;
    app::Simulation simulation(&actionOwner);
    bool escapeSent = false;
    WindowWatch::Once(WindowWatch::Kind::Modal, [&](QWidget* window) {
        QTest::keyClick(window, Qt::Key_Escape);
        escapeSent = true;
    });
    EXPECT_EQ(app::RunWindow(simulation.hid(), simulation), 0);  // returns once the window has closed
    EXPECT_TRUE(escapeSent);
}

}  // namespace
}  // namespace lunafer::testing
