#include "tests/dialog/dialog_fixture.h"
#include "tests/support/wanted_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using ::testing::ElementsAre;

constexpr int kEightDefaults[] = {IDC_INFO_LINE1,  IDC_INFO_LINE2,     IDC_DONGLE_STATE,  IDC_DONGLE_PAR1,
                                  IDC_DONGLE_PAR2, IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2};

class StartupTest : public DialogTest {};

TEST_F(StartupTest, WithTheDongleTheWindowOpensConnectedAndIdentified) {
    const auto dongle = hid.AddDongle();
    Start();

    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(Colour(IDC_CONN_STATUS), colours::DARK_GREEN);
    EXPECT_EQ(Text(IDC_INFO_LINE1), hid.dongle(dongle).config().infoText1);
    EXPECT_EQ(Text(IDC_INFO_LINE2), hid.dongle(dongle).config().infoText2);
    EXPECT_TRUE(host.control(IDC_INFO_LINE1).deviceText());
    EXPECT_TRUE(dlg.IsPollEnabled());
    EXPECT_TRUE(dlg.IsAddrChangeSupported());
    ASSERT_TRUE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_EQ(host.TimerInterval(POLL_TIMER_ID), 400u);
    EXPECT_THAT(host.debugLines,
                ElementsAre(std::string(texts::DEBUG_CONNECT_HID), std::string(texts::DEBUG_GET_HID_INFO)));
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_EQ(hid.openDeviceCount(), 1);
}

TEST_F(StartupTest, WithoutTheDongleEverythingReadsDisconnectedAndDefault) {
    hid.AddForeignInterface(R"(\\?\hid#vid_046d&pid_c077#1&2&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})");
    Start();

    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_EQ(Colour(IDC_CONN_STATUS), colours::RED);
    for (int id : kEightDefaults) {
        EXPECT_EQ(Text(id), "Default") << id;
    }
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::BLACK);
    EXPECT_EQ(Colour(IDC_DONGLE_PAR1), colours::GREEN);
    EXPECT_EQ(Colour(IDC_KEYBOARD_PAR1), colours::BLUE);
    EXPECT_EQ(Colour(IDC_INFO_LINE1), std::nullopt);
    EXPECT_FALSE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_EQ(hid.openDeviceCount(), 0);
}

TEST_F(StartupTest, PreparesTheWindowBeforeItIsShown) {
    Start();
    EXPECT_THAT(host.systemMenu, ElementsAre("-", "关于 Lunafer(&A)..."));
    EXPECT_THAT(host.iconsSet, ElementsAre(IconSize::Big, IconSize::Small));
    EXPECT_TRUE(host.control(IDC_GET_HID_INFO).hidden());
    EXPECT_EQ(host.fontSet, std::make_pair(IDC_CONN_STATUS, std::string("90 微软雅黑")));
    EXPECT_TRUE(host.thickFrameRemoved);
    EXPECT_THAT(host.registrations, ElementsAre(DeviceInterfaceClass::UsbDevice, DeviceInterfaceClass::Disk));
    EXPECT_EQ(dlg.OnQueryDragIcon(), IDR_MAINFRAME);
}

TEST_F(StartupTest, NoSystemMenuMeansNoAboutEntry) {
    host.hasSystemMenu = false;
    Start();
    EXPECT_TRUE(host.systemMenu.empty());
}

TEST_F(StartupTest, FieldsStartAtTheirInitialValues) {
    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_FALSE(dlg.IsConnected());
    EXPECT_FALSE(dlg.IsPollEnabled());
    EXPECT_FALSE(dlg.IsAddrChangeSupported());
    EXPECT_EQ(dlg.DongleStateClass(), 0);
    EXPECT_EQ(dlg.KeyboardStateClass(), 0);
}

TEST_F(StartupTest, EachFailedRegistrationShowsItsBoxAndTheConnectionStillRuns) {
    hid.AddDongle();
    host.registrationsSucceed = false;
    Start();

    ASSERT_EQ(host.messageBoxes.size(), 2u);
    for (const auto& box : host.messageBoxes) {
        EXPECT_EQ(box.text, "Failed to register the hotplug event monitor!");
        EXPECT_EQ(box.caption, "TIP");
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
}

TEST_F(StartupTest, AListingThatCannotBeHadShowsAnErrorAndLeavesTheWindowDisconnected) {
    hid.AddDongle();
    hid.SetListingFails(true);
    Start();

    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "获取设备信息错误!");
    EXPECT_EQ(host.messageBoxes[0].caption, "提示");
    EXPECT_EQ(host.messageBoxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_FALSE(dlg.IsDeviceOpen());
}

class DiscoveryTest : public DialogTest {};

TEST_F(DiscoveryTest, OpensTheFirstMatchingInterfaceThatOpens) {
    hid.AddForeignInterface(R"(\\?\hid#)" + WantedIds(0) + "#sim&1&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    const auto refusing = hid.AddDongle({}, sim::VirtualDonglePath(1));
    const auto second = hid.AddDongle({}, sim::VirtualDonglePath(2));
    const auto third = hid.AddDongle({}, sim::VirtualDonglePath(3));
    hid.SetOpenError(refusing, OpenError::PermissionDenied);
    Start();

    EXPECT_EQ(dlg.OpenDevicePath(), sim::VirtualDonglePath(2));
    EXPECT_EQ(hid.opensOf(second), 1);
    EXPECT_EQ(hid.opensOf(third), 0);
    EXPECT_EQ(hid.openDeviceCount(), 1);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(DiscoveryTest, ConnectingAgainWhileConnectedReplacesTheLink) {
    const auto dongle = hid.AddDongle();
    Start();
    dlg.ConnectHid(WANTED_VID, WANTED_PID);

    EXPECT_EQ(hid.opensOf(dongle), 2);
    EXPECT_EQ(hid.openDeviceCount(), 1);  // the first device was closed
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Connected");
    EXPECT_EQ(host.timerStarts, 2);
    EXPECT_EQ(WritesOf(dongle), 2u);  // the information query ran again
}

TEST_F(DiscoveryTest, AnAttemptThatOpensNothingShowsTheDisconnectedState) {
    const auto dongle = hid.AddDongle();
    Start();
    hid.SetOpenError(dongle, OpenError::Busy);
    Arrival();  // any arrival reconnects; this time the dongle does not open

    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_FALSE(dlg.IsConnected());
    EXPECT_EQ(Text(IDC_CONN_STATUS), "Disconnected");
    EXPECT_EQ(Colour(IDC_CONN_STATUS), colours::RED);
    EXPECT_EQ(Text(IDC_INFO_LINE1), "Default");
    EXPECT_EQ(Text(IDC_INFO_LINE2), "Default");
    EXPECT_FALSE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_TRUE(host.messageBoxes.empty());
}

}  // namespace
}  // namespace lunafer::testing
