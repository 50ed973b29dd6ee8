#include "protocol/requests.h"
#include "tests/dialog/dialog_fixture.h"

namespace lunafer::testing {
namespace {

PairingStatus SampleStatus() {
    PairingStatus s;
    s.donglePar1 = {0x12, 0x34, 0xAB, 0x05, 0x00};
    s.donglePar2 = {0xA0, 0x0F, 0x01, 0x02, 0x03};
    s.dongleState = 3;
    s.dongleQualifier = 1;
    s.keyboardPar1 = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    s.keyboardPar2 = {0x00, 0x00, 0x00, 0x00, 0x00};
    s.keyboardState = 3;
    return s;
}

class StatusPollTest : public DialogTest {
protected:
    void SetUp() override {
        dongle = hid.AddDongle();
        hid.dongle(dongle).SetStatus(SampleStatus());
        Start();
    }
    void ShowStates(std::uint8_t dongleCode, std::uint8_t qualifier, std::uint8_t keyboardCode) {
        PairingStatus s = SampleStatus();
        s.dongleState = dongleCode;
        s.dongleQualifier = qualifier;
        s.keyboardState = keyboardCode;
        hid.dongle(dongle).SetStatus(s);
        Tick();
    }
    sim::VirtualHidSystem::InterfaceId dongle{};
};

TEST_F(StatusPollTest, ATickShowsAllSixTextsWithTheirColours) {
    Tick();
    EXPECT_EQ(PairingTexts(), (std::vector<std::string>{"Pairing  Successful !", "12-34-AB-05-00", "A0-0F-01-02-03",
                                                        "Pairing  Successful !", "DE-AD-BE-EF-01", "00-00-00-00-00"}));
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::GREEN);
    EXPECT_EQ(Colour(IDC_KEYBOARD_STATE), colours::GREEN);
    EXPECT_EQ(Colour(IDC_DONGLE_PAR1), colours::GREEN);
    EXPECT_EQ(Colour(IDC_DONGLE_PAR2), colours::BLUE);
    EXPECT_EQ(Colour(IDC_KEYBOARD_PAR1), colours::BLUE);
    EXPECT_EQ(Colour(IDC_KEYBOARD_PAR2), colours::GREEN);
    EXPECT_EQ(hid.writes(dongle).latest(), BuildPairingStatusRequest());
}

TEST_F(StatusPollTest, EachStateCodeShowsItsTextInItsColour) {
    struct Case {
        std::uint8_t code;
        const char* text;
        ColorRef colour;
    };
    const Case cases[] = {
        {0, "Default", colours::BLACK},         {1, "Pairing...", colours::OLIVE},
        {2, "Pairing...", colours::OLIVE},      {3, "Pairing  Successful !", colours::GREEN},
        {10, "Pairing  Faild !", colours::RED},
    };
    for (const Case& c : cases) {
        ShowStates(c.code, 1, c.code);
        EXPECT_EQ(Text(IDC_DONGLE_STATE), c.text) << int{c.code};
        EXPECT_EQ(Colour(IDC_DONGLE_STATE), c.colour) << int{c.code};
        EXPECT_EQ(Text(IDC_KEYBOARD_STATE), c.text) << int{c.code};
        EXPECT_EQ(Colour(IDC_KEYBOARD_STATE), c.colour) << int{c.code};
    }
}

TEST_F(StatusPollTest, ADongleSuccessWithoutQualifierReadsDefault) {
    ShowStates(3, 0, 3);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Default");
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::BLACK);
    EXPECT_EQ(dlg.DongleStateClass(), 0);
    EXPECT_EQ(Text(IDC_KEYBOARD_STATE), "Pairing  Successful !");  // the keyboard has no qualifier
}

TEST_F(StatusPollTest, AnUnknownCodeReadsDefaultButKeepsThePreviousColour) {
    ShowStates(1, 1, 1);
    ShowStates(7, 1, 200);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Default");
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::OLIVE);
    EXPECT_EQ(Text(IDC_KEYBOARD_STATE), "Default");
    EXPECT_EQ(Colour(IDC_KEYBOARD_STATE), colours::OLIVE);

    ShowStates(3, 1, 3);
    ShowStates(9, 0, 3);  // a kept success still meets the qualifier rule
    EXPECT_EQ(dlg.DongleStateClass(), 0);
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::BLACK);
}

struct ReplyFault {
    const char* name;
    void (*arm)(sim::FaultPlan&);
};

class StatusPollFaultTest : public StatusPollTest, public ::testing::WithParamInterface<ReplyFault> {};

TEST_P(StatusPollFaultTest, ATickWithoutAFullStatusReportChangesNothing) {
    ShowStates(1, 1, 1);
    const auto before = PairingTexts();
    hid.dongle(dongle).SetStatus(SampleStatus());
    GetParam().arm(hid.faults(dongle));
    Tick();
    EXPECT_EQ(PairingTexts(), before);
    EXPECT_EQ(Colour(IDC_DONGLE_STATE), colours::OLIVE);
}

INSTANTIATE_TEST_SUITE_P(Faults, StatusPollFaultTest,
                         ::testing::Values(ReplyFault{"FailedRead", [](sim::FaultPlan& f) { f.failReads = 1; }},
                                           ReplyFault{"Silence", [](sim::FaultPlan& f) { f.silent = true; }},
                                           ReplyFault{"ReportIdZero", [](sim::FaultPlan& f) { f.zeroIdReplies = 1; }},
                                           ReplyFault{"ShortReply", [](sim::FaultPlan& f) { f.shortReplies = 1; }},
                                           ReplyFault{"LateReply", [](sim::FaultPlan& f) { f.replyDelayMs = 31; }}),
                         [](const auto& p) { return p.param.name; });

TEST_F(StatusPollTest, AStrayReplyOfAnotherCommandIsNotShown) {
    ShowStates(1, 1, 1);
    hid.faults(dongle).strayRepliesBefore = 1;
    ShowStates(3, 1, 3);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing...");
}

TEST_F(StatusPollTest, ALateReplyIsShownByTheNextTickEvenWhenItsWriteFails) {
    hid.faults(dongle).replyDelayMs = STATUS_READ_TIMEOUT_MS + 10;
    ShowStates(1, 1, 1);
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Default");  // not yet
    hid.faults(dongle).replyDelayMs = 0;
    hid.faults(dongle).failWrites = 1;
    Tick();
    EXPECT_EQ(Text(IDC_DONGLE_STATE), "Pairing...");
}

TEST_F(StatusPollTest, AnIdenticalReplySetsAllTextsAgain) {
    Tick();
    const auto paints = host.control(IDC_DONGLE_PAR1).paints().size();
    Tick();
    EXPECT_EQ(host.control(IDC_DONGLE_PAR1).paints().size(), paints + 1);
}

TEST_F(StatusPollTest, OtherTimersAndAnIdlePollWriteNothing) {
    const auto writes = WritesOf(dongle);
    dlg.OnTimer(2);
    EXPECT_EQ(WritesOf(dongle), writes);
    Unplug(dongle);
    Tick();
    EXPECT_EQ(WritesOf(dongle), writes);
}

TEST(StatusPollOldFirmwareTest, TicksWriteNothingWhilePollingIsOff) {
    sim::VirtualHidSystem hid;
    FakeWindowHost host;
    CLunaferDlg dlg{host, hid};
    host.Attach(&dlg);
    const auto dongle = hid.AddDongle(OldFirmware());
    dlg.OnInitDialog();
    const auto writes = hid.writes(dongle).count();
    dlg.OnTimer(POLL_TIMER_ID);
    EXPECT_EQ(hid.writes(dongle).count(), writes);
    EXPECT_TRUE(host.TimerRunning(POLL_TIMER_ID));
    EXPECT_EQ(host.Text(IDC_DONGLE_STATE), "Default");
}

}  // namespace
}  // namespace lunafer::testing
