// A recording whose calls say they took an hour: the window still shows at once, identified.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/linux/window_session.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/await_within.h"

namespace lunafer::testing {
namespace {

// Closes the main window as soon as it is first shown, noting its identification line then.
class FirstShow final : public QObject {
public:
    FirstShow() { qApp->installEventFilter(this); }
    ~FirstShow() override { qApp->removeEventFilter(this); }

    std::atomic<bool> shown{false};
    QString info;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = dynamic_cast<qt::LunaferWindow*>(watched);
        if (window != nullptr && event->type() == QEvent::Show && !shown) {
            if (auto* line = window->findChild<qt::StaticText*>(QStringLiteral("control%1").arg(IDC_INFO_LINE1))) {
                info = line->text();
            }
            shown = true;
            QTimer::singleShot(0, window, [window] { window->done(0); });
        }
        return false;
    }
};

TEST(ReplayWaits, AWindowOnHourLongRecordedWaitsShowsAtOnce) {
    app::CommandLine options;
    options.replayFile = QStringLiteral(LUNAFER_RECORDINGS_DIR "/hour-wait.hidrec");  // at speed 1
    FirstShow first;
    // The window's thread would sleep out the hour: a test that hangs there fails instead.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        if (!AwaitWithin(std::chrono::seconds(60), [&] { return done.load(); })) {
            std::fputs("The window's thread is still asleep after 60 s.\n", stderr);
            std::abort();
        }
    });
    const int code = app::RunSession(options, nullptr);
    done = true;
    watchdog.join();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(first.shown);
    EXPECT_EQ(first.info.toStdString(), "Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8");
}

}  // namespace
}  // namespace lunafer::testing
