#include <QElapsedTimer>
#include <QPushButton>

#include "app/linux/recorded_session.h"
#include "app/linux/simulation.h"
#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// The texts a user sees in the running program's window.
QStringList Screen() {
    QStringList texts;
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) {
        return texts;
    }
    for (int id : {IDC_CONN_STATUS, IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_DONGLE_STATE, IDC_DONGLE_PAR1, IDC_DONGLE_PAR2,
                   IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2}) {
        auto* text = window->findChild<qt::StaticText*>(QStringLiteral("control%1").arg(id));
        texts << (text != nullptr ? text->text() : QString());
    }
    return texts;
}

// Follows the window's texts from the event loop and presses "Enter pairing mode" when told to; the
// window closes once the dongle's state has read "Pairing..." and then `last`.
class Watcher {
public:
    explicit Watcher(QString last, int clickAfterScreens = -1) : last_(std::move(last)), click_(clickAfterScreens) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(1);
    }

    QList<QStringList> screens;
    qint64 msToLast = -1;

private:
    void Look() {
        const QStringList now = Screen();
        if (now.isEmpty()) {
            return;
        }
        if (!clock_.isValid()) {
            clock_.start();
        }
        if (screens.isEmpty() || screens.back() != now) {
            screens << now;
        }
        if (click_ >= 0 && screens.size() > click_) {
            click_ = -1;
            auto* button = QApplication::activeModalWidget()->findChild<QPushButton*>(
                QStringLiteral("control%1").arg(IDC_ENTER_PAIRING));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        pairingSeen_ = pairingSeen_ || now[3] == QStringLiteral("Pairing...");
        if (pairingSeen_ && now[3] == last_ && msToLast < 0) {
            msToLast = clock_.elapsed();
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        }
    }

    QString last_;
    int click_;
    bool pairingSeen_ = false;
    QTimer poll_;
    QElapsedTimer clock_;
};

QStringList DongleStates(const QList<QStringList>& screens) {
    QStringList states;
    for (const QStringList& screen : screens) {
        if (states.isEmpty() || states.back() != screen[3]) {
            states << screen[3];
        }
    }
    return states;
}

// `lunafer --simulate --record FILE` with a click on "Enter pairing mode", then
// `lunafer --replay FILE --replay-speed 0`: the same window texts, without the virtual dongle.
TEST(RecordAndReplay, ASimulatedPairingInTheWindowReplaysToTheSameTexts) {
    const QString file = QString::fromStdString(::testing::TempDir()) + QStringLiteral("lunafer_qt_pairing.hidrec");
    const QString successful = QStringLiteral("Pairing  Successful !");
    QList<QStringList> live;
    {
        app::CommandLine options(app::Mode::Simulate);
        options.recordFile = file;
        QObject actionOwner;
        app::Simulation simulation(&actionOwner);
        Watcher watcher(successful, 1);
        EXPECT_EQ(app::RunRecordedWindow(options, simulation.hid(), simulation), 0);
        live = watcher.screens;
    }
    app::CommandLine options;
    options.replayFile = file;
    options.replaySpeed = 0;
    Watcher watcher(successful);
    EXPECT_EQ(app::RunReplayWindow(options), 0);

    EXPECT_EQ(DongleStates(watcher.screens).join(u'|').toStdString(),
              "Default|Pairing  Successful !|Pairing...|Pairing  Successful !");
    EXPECT_EQ(DongleStates(watcher.screens).join(u'|').toStdString(), DongleStates(live).join(u'|').toStdString());
    ASSERT_FALSE(watcher.screens.isEmpty());
    EXPECT_EQ(watcher.screens.back().join(u'|').toStdString(), live.back().join(u'|').toStdString());
    EXPECT_EQ(watcher.screens.back()[0], QStringLiteral("Connected"));
}

TEST(RecordAndReplay, ABadRecordingIsAMessageAndExitCode2) {
    const QString file = QString::fromStdString(::testing::TempDir()) + QStringLiteral("lunafer_qt_bad.hidrec");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("V: 1 lunafer 1.0.0.4 linux\nE: 000000.000001 1 30 0 failed 0\n");
    out.close();
    app::CommandLine options;
    options.replayFile = file;
    ShownBox shown;
    CloseNextModal(&shown);
    EXPECT_EQ(app::RunReplayWindow(options), 2);
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_TRUE(shown.text.contains(QStringLiteral(", line 2: device 1 was not opened before")))
        << shown.text.toStdString();
}

// Without the recorded click the window polls where the recording entered pairing mode: the
// replay stops there with a message naming the line, and the program ends with 2.
TEST(RecordAndReplay, AWindowThatDepartsFromTheRecordingStopsWithExitCode2) {
    app::CommandLine options;
    options.replayFile = QStringLiteral(LUNAFER_RECORDINGS_DIR "/pair.hidrec");
    options.replaySpeed = 0;
    // The main window is modal too: wait for the message box above it.
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->reject();
        }
    });
    poll.start(5);
    EXPECT_EQ(app::RunReplayWindow(options), 2);
    EXPECT_TRUE(shown.contains(QStringLiteral("pair.hidrec at line 9: the program wrote"))) << shown.toStdString();
}

}  // namespace
}  // namespace lunafer::testing
