#include <QEventLoop>
#include <map>
#include <vector>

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

// Counts the paints of some controls, and waits for one of them to be painted.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(const std::vector<QWidget*>& widgets) {
        for (QWidget* widget : widgets) {
            widget->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            if (watched == awaited_ && loop_ != nullptr) {
                loop_->quit();
            }
        }
        return false;
    }
    // Asks `widget` (one of those counted) to repaint and runs the event loop until it has: the
    // window paints what waits to be painted together, so nothing asked for before stays unpainted.
    bool RepaintAndAwait(QWidget* widget) {
        const int before = paints[widget];
        QEventLoop loop;
        awaited_ = widget;
        loop_ = &loop;
        widget->update();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // the bound
        loop.exec();
        loop_ = nullptr;
        return paints[widget] > before;
    }

    std::map<QObject*, int> paints;

private:
    QObject* awaited_ = nullptr;
    QEventLoop* loop_ = nullptr;
};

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
    PaintCounter counter({Widget(IDC_CONN_STATUS)});
    for (const auto& [code, colour] : steps) {
        PairingStatus status = hid.dongle(dongle).status();
        status.dongleState = code;
        status.keyboardState = code;
        status.dongleQualifier = 1;
        hid.dongle(dongle).SetStatus(status);
        Tick();
        // The paints this tick asked for, and no later one: each step is judged by its own.
        ASSERT_TRUE(counter.RepaintAndAwait(Widget(IDC_CONN_STATUS)));
        for (const int id : {IDC_DONGLE_STATE, IDC_KEYBOARD_STATE}) {
            // What the screen shows, not a fresh paint.
            const QSet<QRgb> colours = ShownColoursOf(Widget(id));
            EXPECT_TRUE(colours.contains(colour) && !colours.contains(colour == kOlive ? kBlack : kOlive))
                << "code " << int{code} << ", control " << id;
        }
    }
}

// A poll that brings the same status sets the same six texts in the same colours: nothing is
// repainted. One that changes the state repaints the two state texts, and only them.
TEST_F(ColoursTest, APollRepaintsOnlyTheTextsWhoseTextOrColourChanged) {
    const auto dongle = hid.AddDongle();
    Start();
    Tick();
    const int polled[] = {IDC_DONGLE_STATE,   IDC_DONGLE_PAR1,   IDC_DONGLE_PAR2,
                          IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2};
    std::vector<QWidget*> widgets{Widget(IDC_CONN_STATUS)};
    for (const int id : polled) {
        widgets.push_back(Widget(id));
    }
    PaintCounter counter(widgets);
    ASSERT_TRUE(counter.RepaintAndAwait(Widget(IDC_CONN_STATUS)));  // the first poll's paints are done
    counter.paints.clear();

    Tick(3);
    ASSERT_TRUE(counter.RepaintAndAwait(Widget(IDC_CONN_STATUS)));
    for (const int id : polled) {
        EXPECT_EQ(counter.paints[Widget(id)], 0) << "control " << id << " was repainted";
    }

    PairingStatus status = hid.dongle(dongle).status();
    status.dongleState = 1;
    status.keyboardState = 1;
    status.dongleQualifier = 1;
    hid.dongle(dongle).SetStatus(status);
    Tick();
    ASSERT_TRUE(counter.RepaintAndAwait(Widget(IDC_CONN_STATUS)));
    for (const int id : polled) {
        const bool state = id == IDC_DONGLE_STATE || id == IDC_KEYBOARD_STATE;
        EXPECT_EQ(counter.paints[Widget(id)] > 0, state) << "control " << id;
    }
}

}  // namespace
}  // namespace lunafer::testing
