#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

#include "app/linux/recorded_session.h"
#include "app/linux/simulation.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/temp_folder.h"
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
    const TempFolder folder;
    const QString file = QString::fromStdString(folder.File("pairing.hidrec"));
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

// The box that a replay of `content`, in a file named `name`, shows; the program ends with 2.
ShownBox BadReplayBox(const std::string& name, const char* content) {
    const TempFolder folder;
    const QString file = QString::fromStdString(folder.File(name));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    app::CommandLine options;
    options.replayFile = file;
    ShownBox shown;
    CloseNextModal(&shown);
    EXPECT_EQ(app::RunReplayWindow(options), 2);
    return shown;
}

TEST(RecordAndReplay, ABadRecordingIsAMessageAndExitCode2) {
    const ShownBox shown = BadReplayBox("bad.hidrec", "V: 1 lunafer 1.0.0.4 linux\nE: 000000.000001 1 30 0 failed 0\n");
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_TRUE(shown.text.contains(QStringLiteral(", line 2: device 1 was not opened before")))
        << shown.text.toStdString();
}

// A file whose name holds a right-to-left override: the box names it escaped, so that the
// override cannot turn the message's words around.
TEST(RecordAndReplay, ABidiControlInTheFilesNameIsShownEscaped) {
    const ShownBox shown = BadReplayBox("bad\u202Ecerdih.exe", "L: 000000.000001 ok 0\n");
    EXPECT_TRUE(shown.text.contains(QStringLiteral("bad\\u202Ecerdih.exe, line 1: "))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(QChar(0x202E))) << shown.text.toStdString();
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

// The window on a recording at several speeds: the same texts and no departure at each. The
// window is closed once its dongle state has shown `last`, or at once when `last` is empty (all
// the calls of such a recording are made before the window first waits for events).
TEST(RecordAndReplay, AReplayEndsTheSameAtEverySpeed) {
    const struct {
        const char* name;
        QString last;
        int control;  // a text of the screen at the end, and what it shows
        QString shows;
    } cases[] = {
        // The identification wait ended by its time bound: connected, without identification.
        {"info-stream-timeout", {}, 1, QStringLiteral("Default")},
        // The click comes after the time of a poll tick, before that tick's calls in the file.
        {"click-after-a-tick", QStringLiteral("Pairing  Successful !"), 6, QStringLiteral("Pairing  Successful !")},
    };
    for (const auto& c : cases) {
        for (const double speed : {0.0, 1.0, 4.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(speed));
            app::CommandLine options;
            options.replayFile = QStringLiteral(LUNAFER_RECORDINGS_DIR "/%1.hidrec").arg(QLatin1String(c.name));
            options.replaySpeed = speed;
            QStringList boxes;
            QStringList last;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    boxes << box->text();
                    box->reject();
                    return;
                }
                last = Screen();
                if (!last.isEmpty() && (c.last.isEmpty() || last[3] == c.last)) {
                    QTest::keyClick(modal, Qt::Key_Escape);
                }
            });
            watch.start(10);
            EXPECT_EQ(app::RunReplayWindow(options), 0);
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
            ASSERT_FALSE(last.isEmpty());
            EXPECT_EQ(last[c.control].toStdString(), c.shows.toStdString());
        }
    }
}

// The warnings of the program's logging category, while a test runs.
QStringList* g_warnings = nullptr;
void CaptureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_warnings != nullptr && type == QtWarningMsg && QByteArray(context.category) == "lunafer") {
        *g_warnings << message;
    }
}

// Puts the process's descriptor of `path` on /dev/full: from now on every write to it fails as on
// a full disk.
bool FillUp(const QString& path) {
    const QByteArray wanted = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    bool found = false;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        char target[4096] = {};
        const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + name.toLatin1();
        const ssize_t size = ::readlink(link.constData(), target, sizeof target - 1);
        if (size > 0 && QByteArray(target, static_cast<int>(size)) == wanted && name.toInt() != full) {
            found = ::dup2(full, name.toInt()) >= 0;
        }
    }
    ::close(full);
    return found;
}

// The disk fills up while the window records: it says so once as a warning (standard error and
// the window's log), records no more and goes on; when it closes it says again which file is
// incomplete. What was written before stays whole.
TEST(RecordAndReplay, ARecordingThatCannotBeWrittenIsSaidOnceAndAgainAtTheEnd) {
    const TempFolder folder;
    const QString file = QString::fromStdString(folder.File("full.hidrec"));
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
    app::CommandLine options(app::Mode::Simulate);
    options.recordFile = file;
    QObject actionOwner;
    app::Simulation simulation(&actionOwner);
    const auto polls = [&] { return simulation.hid().writes(simulation.dongleId()).count(); };
    std::size_t pollsAtFill = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr) {
            return;
        }
        if (pollsAtFill == 0 && polls() >= 3) {  // the identification and a poll are in the file
            ASSERT_TRUE(FillUp(file));
            pollsAtFill = polls();
        }
        if (pollsAtFill > 0 && polls() >= pollsAtFill + 3) {  // it went on polling
            watch.stop();
            QTest::keyClick(window, Qt::Key_Escape);
        }
    });
    watch.start(5);
    EXPECT_EQ(app::RunRecordedWindow(options, simulation.hid(), simulation), 0);
    qInstallMessageHandler(previous);
    g_warnings = nullptr;

    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Could not write the recording ") + file +
                                       QStringLiteral(": No space left on device.")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("The recording ") + file + QStringLiteral(" is incomplete")))
        << warnings[1].toStdString();
    QFile recorded(file);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QByteArray text = recorded.readAll();
    EXPECT_TRUE(text.endsWith('\n'));
    EXPECT_TRUE(text.contains("\nW: ")) << text.toStdString();
}

}  // namespace
}  // namespace lunafer::testing
