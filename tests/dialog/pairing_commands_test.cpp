#include "protocol/requests.h"
#include "tests/dialog/dialog_fixture.h"

namespace lunafer::testing {
namespace {

class PairingCommandsTest : public DialogTest {};

TEST_F(PairingCommandsTest, EnterPairingRunsThroughPairingToSuccess) {
    const auto dongle = hid.AddDongle();
    Start();
    Tick();
    const auto before = PairingTexts();

    dlg.OnBnClicked(IDC_ENTER_PAIRING);
    EXPECT_EQ(hid.writes(dongle).latest(), BuildEnterPairingRequest());
    EXPECT_EQ(PairingTexts(), before);  // the click itself shows nothing

    Tick();
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing...");
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::OLIVE);
    Tick(2 * hid.dongle(dongle).config().pollsPerStage);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing  Successful !");
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::GREEN);
    EXPECT_EQ(Text(IDC_KEYBOARD_STATE), "Pairing  Successful !");
    EXPECT_NE(Text(IDC_DONGLE_PAR1), before[1]);  // fresh addresses
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(PairingCommandsTest, APairingThatFailsShowsFaildInRed) {
    sim::FirmwareConfig config;
    config.pairingOutcome = sim::PairingOutcome::Failure;
    hid.AddDongle(config);
    Start();
    dlg.OnBnClicked(IDC_ENTER_PAIRING);
    Tick(2 * config.pollsPerStage + 1);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing  Faild !");
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::RED);
}

TEST_F(PairingCommandsTest, ChangeAddressGivesTheKeyboardNewAddresses) {
    const auto dongle = hid.AddDongle();
    Start();
    Tick();
    const auto before = PairingTexts();

    dlg.OnBnClicked(IDC_CHANGE_PAIR_ADDR);
    EXPECT_EQ(hid.writes(dongle).latest(), BuildChangePairAddrRequest());
    Tick();
    EXPECT_NE(Text(IDC_KEYBOARD_PAR1), before[4]);
    EXPECT_NE(Text(IDC_KEYBOARD_PAR2), before[5]);
    EXPECT_EQ(Text(IDC_DONGLE_PAR1), before[1]);
}

TEST_F(PairingCommandsTest, WithoutADongleBothButtonsOnlyWarn) {
    Start();
    for (int button : {IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR}) {
        host.messageBoxes.clear();
        dlg.OnBnClicked(button);
        ASSERT_EQ(host.messageBoxes.size(), 1u) << button;
        EXPECT_EQ(host.messageBoxes[0].text, "hid Device not connected");
        EXPECT_EQ(host.messageBoxes[0].caption, "TIP");
        EXPECT_EQ(host.messageBoxes[0].icon, MessageIcon::Warning);
    }
}

TEST_F(PairingCommandsTest, OldFirmwareRefusesTheAddressChangeButEntersPairing) {
    const auto dongle = hid.AddDongle(OldFirmware());
    Start();
    const auto writes = WritesOf(dongle);

    dlg.OnBnClicked(IDC_CHANGE_PAIR_ADDR);
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "Older versions are not supported");
    EXPECT_EQ(host.messageBoxes[0].caption, "TIP");
    EXPECT_EQ(WritesOf(dongle), writes);

    dlg.OnBnClicked(IDC_ENTER_PAIRING);
    dlg.OnBnClicked(IDC_ENTER_PAIRING);  // not throttled
    EXPECT_EQ(WritesOf(dongle), writes + 2);
    EXPECT_EQ(host.messageBoxes.size(), 1u);
}

TEST_F(PairingCommandsTest, AFailedWriteIsNotReported) {
    const auto dongle = hid.AddDongle();
    Start();
    hid.faults(dongle).failWrites = 2;
    dlg.OnBnClicked(IDC_ENTER_PAIRING);
    dlg.OnBnClicked(IDC_CHANGE_PAIR_ADDR);
    EXPECT_TRUE(host.messageBoxes.empty());
    EXPECT_FALSE(dlg.OnBnClicked(4242));
}

}  // namespace
}  // namespace lunafer::testing
