#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

const QRgb kRed = Rgb(200, 0, 0);
const QRgb kDarkGreen = Rgb(0, 128, 0);
const QRgb kGreen = Rgb(0, 200, 0);
const QRgb kBlue = Rgb(0, 0, 200);
const QRgb kOlive = Rgb(128, 128, 0);
const QRgb kBlack = Rgb(0, 0, 0);

class ColoursTest : public WindowTest {
protected:
    // The pixels of a control, painted now, hold its text colour and none of the others'.
    void ExpectPainted(int id, QRgb colour) {
        const QSet<QRgb> colours = ColoursOf(Widget(id));
        EXPECT_TRUE(colours.contains(colour)) << id << " lacks " << std::hex << colour;
        for (QRgb other : {kRed, kDarkGreen, kGreen, kBlue, kOlive}) {
            if (other != colour) {
                EXPECT_FALSE(colours.contains(other)) << id << " shows " << std::hex << other;
            }
        }
    }
};

TEST_F(ColoursTest, StatusLineIsRedThenDarkGreenThenRedAgain) {
    const auto dongle = hid.AddDongle();
    Start();
    ExpectPainted(IDC_CONN_STATUS, kDarkGreen);
    hid.Unplug(dongle);
    events.Send(DeviceChange::Removal);
    EXPECT_EQ(Text(IDC_CONN_STATUS), QStringLiteral("Disconnected"));
    ExpectPainted(IDC_CONN_STATUS, kRed);
}

TEST_F(ColoursTest, DisconnectedAtStartIsRedAndTheAddressesKeepTheirFixedColours) {
    Start();
    ExpectPainted(IDC_CONN_STATUS, kRed);
    ExpectPainted(IDC_DONGLE_PAR1, kGreen);
    ExpectPainted(IDC_KEYBOARD_PAR2, kGreen);
    ExpectPainted(IDC_DONGLE_PAR2, kBlue);
    ExpectPainted(IDC_KEYBOARD_PAR1, kBlue);
    ExpectPainted(IDC_DONGLE_STATE, kBlack);
    ExpectPainted(IDC_KEYBOARD_STATE, kBlack);
    // The identification lines keep the window's own text colour.
    EXPECT_TRUE(
        ColoursOf(Widget(IDC_INFO_LINE1)).contains(window.palette().color(QPalette::WindowText).rgb() & 0xFFFFFF));
}

TEST_F(ColoursTest, EachPairingStateShowsTheColourOfItsClass) {
    const auto dongle = hid.AddDongle();
    Start();
    struct Case {
        std::uint8_t code;
        const char* text;
        QRgb colour;
    };
    const Case cases[] = {
        {1, "Pairing...", kOlive},
        {3, "Pairing  Successful !", kGreen},
        {10, "Pairing  Faild !", kRed},
        {0, "Default", kBlack},
    };
    for (const Case& c : cases) {
        PairingStatus status = hid.dongle(dongle).status();
        status.dongleState = c.code;
        status.keyboardState = c.code;
        status.dongleQualifier = 1;
        hid.dongle(dongle).SetStatus(status);
        Tick();
        EXPECT_EQ(Text(IDC_DONGLE_STATE), QString::fromUtf8(c.text));
        EXPECT_EQ(Text(IDC_KEYBOARD_STATE), QString::fromUtf8(c.text));
        ExpectPainted(IDC_DONGLE_STATE, c.colour);
        ExpectPainted(IDC_KEYBOARD_STATE, c.colour);
    }
}

TEST_F(ColoursTest, AClassThatChangesUnderAnUnchangedTextIsRepainted) {
    const auto dongle = hid.AddDongle();
    Start();
    // 1 shows "Pairing..." in olive; 5, an unknown code, shows "Default" and keeps olive; 0 shows
    // "Default" again, now in black: the same text in another colour.
    const std::pair<std::uint8_t, QRgb> steps[] = {{1, kOlive}, {5, kOlive}, {0, kBlack}};
    for (const auto& [code, colour] : steps) {
        PairingStatus status = hid.dongle(dongle).status();
        status.dongleState = code;
        status.keyboardState = code;
        status.dongleQualifier = 1;
        hid.dongle(dongle).SetStatus(status);
        Tick();
        // The paints this tick asked for, and no later one: each step is judged by its own.
        QCoreApplication::processEvents();
        for (const int id : {IDC_DONGLE_STATE, IDC_KEYBOARD_STATE}) {
            // What the screen shows, not a fresh paint.
            const auto shown = [&, colour = colour] {
                const QSet<QRgb> colours = ShownColoursOf(Widget(id));
                return colours.contains(colour) && !colours.contains(colour == kOlive ? kBlack : kOlive);
            };
            EXPECT_TRUE(QTest::qWaitFor(shown, 5000)) << "code " << int{code} << ", control " << id;
        }
    }
}

}  // namespace
}  // namespace lunafer::testing
