#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QPushButton>
#include <filesystem>

#include "app/linux/simulation.h"
#include "app/linux/window_session.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/qt/logging.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

const int kScreenControls[] = {IDC_CONN_STATUS,    IDC_INFO_LINE1,    IDC_INFO_LINE2,
                               IDC_DONGLE_STATE,   IDC_DONGLE_PAR1,   IDC_DONGLE_PAR2,
                               IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2};

qt::StaticText* TextOf(QWidget* window, int id) {
    return window->findChild<qt::StaticText*>(QStringLiteral("control%1").arg(id));
}

// The texts a user sees in the program's window.
QStringList Screen(QWidget* window) {
    QStringList texts;
    for (int id : kScreenControls) {
        const qt::StaticText* text = TextOf(window, id);
        texts << (text != nullptr ? text->text() : QString());
    }
    return texts;
}

// Follows the program's main window from the moment it is shown: the screen as it is shown, then
// after every text that the dialog sets; each set is heard as it is made, none is missed.
class ScreenFollower final : public QObject {
public:
    // Told when the window shows (control 0) and of each set, with the control and the screen
    // after it. It may act on the window through Post, which runs once the dialog's handler has
    // returned.
    using SetHandler = std::function<void(ScreenFollower&, int id, const QStringList& screen)>;

    explicit ScreenFollower(SetHandler onSet = {}) : onSet_(std::move(onSet)) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = dynamic_cast<qt::LunaferWindow*>(watched);
        if (event->type() == QEvent::Show && window != nullptr && window_ == nullptr) {
            window_ = window;  // its texts are set before it shows: they are the first screen
            Seen(0);
            for (int id : kScreenControls) {
                connect(TextOf(window, id), &qt::StaticText::textSet, this, [this, id] { Seen(id); });
            }
        }
        return false;
    }

    void Post(std::function<void()> action) {
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    }
    void Close() {
        Post([this] { QTest::keyClick(window_, Qt::Key_Escape); });
    }
    void Click(int id) {
        Post([this, id] { QTest::mouseClick(window_->ControlWidget(id), Qt::LeftButton); });
    }
    bool Shown() const { return window_ != nullptr; }

    QList<QStringList> screens;  // each screen that differs from the one before

private:
    void Seen(int id) {
        const QStringList now = Screen(window_);
        if (screens.isEmpty() || screens.back() != now) {
            screens << now;
        }
        if (onSet_) {
            onSet_(*this, id, now);
        }
    }

    SetHandler onSet_;
    qt::LunaferWindow* window_ = nullptr;
};

// Presses "Enter pairing mode" at the first change after the window shows when asked to, and
// closes the window once the dongle's state has read "Pairing..." and then `last`.
ScreenFollower::SetHandler PairUntil(QString last, bool click) {
    auto pairingSeen = std::make_shared<bool>(false);
    auto clicked = std::make_shared<bool>(!click);
    return [=](ScreenFollower& follower, int id, const QStringList& screen) {
        if (id == 0) {
            return;  // shown: the first change is what the click waits for
        }
        if (!*clicked) {
            *clicked = true;
            follower.Click(IDC_ENTER_PAIRING);
        }
        const bool wasSeen = *pairingSeen;
        *pairingSeen = wasSeen || screen[3] == QStringLiteral("Pairing...");
        if (wasSeen && screen[3] == last) {
            *pairingSeen = false;  // closed once
            follower.Close();
        }
    };
}

// While it lives, answers each message box the program opens (the main window is modal too):
// records its text and closes it.
class BoxAnswerer {
public:
    QStringList texts;

private:
    ModalWatch watch_{[this](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            box->reject();
        }
        return true;
    }};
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
        ScreenFollower follower(PairUntil(successful, true));
        EXPECT_EQ(app::RunSession(options, &simulation), 0);
        live = follower.screens;
    }
    app::CommandLine options;
    options.replayFile = file;
    options.replaySpeed = 0;
    ScreenFollower follower(PairUntil(successful, false));
    EXPECT_EQ(app::RunSession(options, nullptr), 0);

    EXPECT_EQ(DongleStates(follower.screens).join(u'|').toStdString(),
              "Default|Pairing  Successful !|Pairing...|Pairing  Successful !");
    EXPECT_EQ(DongleStates(follower.screens).join(u'|').toStdString(), DongleStates(live).join(u'|').toStdString());
    ASSERT_FALSE(follower.screens.isEmpty());
    EXPECT_EQ(follower.screens.back().join(u'|').toStdString(), live.back().join(u'|').toStdString());
    EXPECT_EQ(follower.screens.back()[0], QStringLiteral("Connected"));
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
    EXPECT_EQ(app::RunSession(options, nullptr), 2);
    return shown;
}

TEST(RecordAndReplay, ABadRecordingIsAMessageAndExitCode2) {
    const ShownBox shown = BadReplayBox("bad.hidrec", "V: 1 lunafer 1.0.0.4 linux\nE: 000000.000001 1 30 0 failed 0\n");
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_TRUE(shown.text.contains(QStringLiteral(", line 2: device 1 was not opened before")))
        << shown.text.toStdString();
}

// A recording comes from a stranger: a line or a path in it that reads as HTML is shown in the
// box as it is, to the eye and to a screen reader, not as a heading or an underline.
TEST(RecordAndReplay, ABoxShowsMarkupFromTheRecordingAsItIs) {
    const TempFolder folder;
    const QString markupName = QString::fromStdString(folder.File("<b>name.hidrec"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUNAFER_RECORDINGS_DIR "/markup-line.hidrec"), markupName));
    const struct {
        QString file;
        QString shows;
    } cases[] = {
        {QStringLiteral(LUNAFER_RECORDINGS_DIR "/markup-line.hidrec"), QStringLiteral("<h1>")},
        {QStringLiteral(LUNAFER_RECORDINGS_DIR "/markup-path.hidrec"),
         QStringLiteral("the program opened <u>x</u>#vid_1fc9")},
        {markupName, QStringLiteral("<b>name.hidrec")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        app::CommandLine options;
        options.replayFile = c.file;
        options.replaySpeed = 0;
        ShownBox shown;
        ModalWatch boxes([&](QWidget* modal) {
            if (qobject_cast<QMessageBox*>(modal) == nullptr) {
                return true;  // the main window
            }
            Record(modal, shown);
            QTest::keyClick(modal, Qt::Key_Escape);
            return false;
        });
        EXPECT_EQ(app::RunSession(options, nullptr), 2);
        EXPECT_TRUE(shown.text.contains(c.shows)) << shown.text.toStdString();
        EXPECT_EQ(shown.read.toStdString(), shown.text.toStdString());
    }
}

// A file whose name holds a right-to-left override: the box names it escaped, so that the
// override cannot turn the message's words around.
TEST(RecordAndReplay, ABidiControlInTheFilesNameIsShownEscaped) {
    const ShownBox shown = BadReplayBox("bad\u202Ecerdih.exe", "L: 000000.000001 ok 0\n");
    EXPECT_TRUE(shown.text.contains(QStringLiteral("bad\\u202Ecerdih.exe, line 1: "))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(QChar(0x202E))) << shown.text.toStdString();
}

// Run as root, `lunafer --simulate --record` on a link that another user planted in a shared
// folder (/tmp), on a system whose protected_symlinks is off too: a box says why it is refused, the
// program ends with 2, and the file the link leads to is as it was.
TEST(RecordAndReplay, ALinkPlantedInASharedFolderIsRefusedInABox) {
    const TempFolder folder;
    const std::filesystem::path shared = folder.path() / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::filesystem::path victim = folder.path() / "victim";
    {
        QFile out(QString::fromStdString(victim.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("root secret\n");
    }
    const std::filesystem::path link = shared / "session.hidrec";
    std::filesystem::create_symlink(victim, link);
    const uid_t nobody = ::geteuid() == 65534 ? 65533 : 65534;
    if (::lchown(link.c_str(), nobody, nobody) != 0) {
        GTEST_SKIP() << "another user's link cannot be made here (needs root)";
    }
    app::CommandLine options(app::Mode::Simulate);
    options.recordFile = QString::fromStdString(link.string());
    QObject actionOwner;
    app::Simulation simulation(&actionOwner);
    ShownBox shown;
    CloseNextModal(&shown);
    EXPECT_EQ(app::RunSession(options, &simulation), 2);
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.text.toStdString(),
              "Cannot write the recording " + link.string() + ": " + link.string() +
                  " is a symbolic link that another user (uid " + std::to_string(nobody) +
                  ") put in a folder that everyone may write to, so it may lead anywhere: it is not followed. Give "
                  "--record a file that may be written.");
    EXPECT_EQ(FileText(victim), "root secret\n");
}

// Without the recorded click the window polls where the recording entered pairing mode: the
// replay stops there with a message naming the line, and the program ends with 2.
TEST(RecordAndReplay, AWindowThatDepartsFromTheRecordingStopsWithExitCode2) {
    app::CommandLine options;
    options.replayFile = QStringLiteral(LUNAFER_RECORDINGS_DIR "/pair.hidrec");
    options.replaySpeed = 0;
    BoxAnswerer boxes;
    EXPECT_EQ(app::RunSession(options, nullptr), 2);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("pair.hidrec at line 9: the program wrote")))
        << boxes.texts[0].toStdString();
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
            BoxAnswerer boxes;
            ScreenFollower follower([&](ScreenFollower& f, int id, const QStringList& screen) {
                if (c.last.isEmpty() ? id == 0 : screen[3] == c.last) {
                    f.Close();
                }
            });
            EXPECT_EQ(app::RunSession(options, nullptr), 0);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
            ASSERT_FALSE(follower.screens.isEmpty());
            EXPECT_EQ(follower.screens.back()[c.control].toStdString(), c.shows.toStdString());
        }
    }
}

// The warnings of the recordings' category (lunafer.record), while a test runs.
QStringList* g_warnings = nullptr;
void CaptureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_warnings != nullptr && type == QtWarningMsg && QByteArray(context.category) == "lunafer.record") {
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
    qt::QtLogSink sink;  // the program's, as RunLunafer installs it
    diag::InstallSink(&sink);
    app::CommandLine options(app::Mode::Simulate);
    options.recordFile = file;
    QObject actionOwner;
    app::Simulation simulation(&actionOwner);
    // Each poll sets the dongle's state: after the first one the identification and a poll are in
    // the file, and the disk fills up; three polls later, the window closes.
    int polls = 0;
    bool filled = false;
    ScreenFollower follower([&](ScreenFollower& f, int id, const QStringList& /*screen*/) {
        if (id != IDC_DONGLE_STATE) {
            return;
        }
        if (++polls == 1) {
            filled = FillUp(file);
        } else if (polls == 4) {
            f.Close();
        }
    });
    EXPECT_EQ(app::RunSession(options, &simulation), 0);
    EXPECT_TRUE(filled);
    EXPECT_GE(polls, 4);  // it went on polling
    diag::InstallSink(nullptr);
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
