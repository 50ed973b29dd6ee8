#include "app/linux/run.h"

#include <QApplication>
#include <QWindow>
#include <cstdio>
#include <optional>

#include "app/linux/command_line.h"
#include "app/linux/qt_fatal_exit.h"
#include "app/linux/simulation.h"
#include "app/linux/window_session.h"
#include "lunafer_version.h"
#include "ui/lunafer_dlg.h"
#include "ui/paced_window_host.h"
#include "ui/qt/logging.h"
#include "ui/qt/lunafer_window.h"

namespace lunafer::app {

int RunWindow(HidSystem& hid, DeviceEvents& events, const QList<QAction*>& extraMenuActions, const WindowSetup& setup) {
    qt::LunaferWindow window(events);
    for (QAction* action : extraMenuActions) {
        window.AddContextAction(action);
    }
    // The window is made before the dialog starts, as the Windows dialog is; a display that
    // refuses it ends the program with an error instead of an event loop with nothing to show.
    {
        const QtFatalExit refused(WINDOW_NOT_CREATED);
        window.winId();  // creates the platform window
    }
    if (window.windowHandle() == nullptr || window.windowHandle()->handle() == nullptr) {
        std::fprintf(stderr,
                     "lunafer: the window could not be created: the display (Qt platform \"%s\") refused it. "
                     "Start it from a desktop session, or under xvfb-run.\n",
                     QGuiApplication::platformName().toLocal8Bit().constData());
        return WINDOW_NOT_CREATED;
    }
    if (setup.prepare) {
        setup.prepare(window);
    }
    PacedWindowHost paced(window, setup.replaySpeed);
    CLunaferDlg dialog(setup.replaySpeed == 1.0 ? static_cast<WindowHost&>(window) : paced, hid);
    window.Attach(&dialog);
    window.Start();  // connects to a dongle that is present before the window first shows
    window.exec();
    window.Attach(nullptr);
    return 0;
}

namespace {

// Whether Qt has a display to open: from the environment, or a -platform option (Qt reads
// "-platform" and "--platform" alike).
bool DisplayChosen(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" || argument.startsWith("-platform=") ||
            argument.startsWith("--platform=")) {
            return true;
        }
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int RunLunafer(int argc, char** argv) {
    // QApplication takes Qt's own options (-platform, -style, -display, ...) out of the arguments
    // first. Without a display it does so on the offscreen platform, so --help and --version work
    // anywhere.
    const bool display = DisplayChosen(argc, argv);
    if (!display) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A platform that cannot start, or a display without a screen, ends the program with one line.
    std::optional<QtFatalExit> starting(std::in_place, WINDOW_NOT_CREATED);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lunafer"));
    QApplication::setApplicationVersion(QStringLiteral(LUNAFER_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.lunafer.Lunafer"));

    const CommandLine options = ParseCommandLine(QApplication::arguments());
    switch (options.mode) {
        case Mode::Help:
        case Mode::Version:
            std::fputs(options.text.toLocal8Bit().constData(), stdout);
            return 0;
        case Mode::Error:
            std::fputs(options.text.toLocal8Bit().constData(), stderr);
            return 2;
        case Mode::Run:
        case Mode::Simulate:
            break;
    }
    if (!display) {
        std::fputs(
            "lunafer: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
            "Start it from a desktop session, or under xvfb-run.\n",
            stderr);
        return 1;
    }
    if (QGuiApplication::screens().isEmpty()) {
        starting->Refuse(
            QStringLiteral("the display (Qt platform \"%1\") has no screen").arg(QGuiApplication::platformName()));
    }
    starting.reset();
    if (options.verbose) {
        qt::EnableDebugLines();
    }
    // The core's lines go to Qt's categories from here on (QT_LOGGING_RULES applies to them).
    static qt::QtLogSink sink;
    diag::InstallSink(&sink);

    if (options.mode == Mode::Simulate && options.replayFile.isEmpty()) {
        Simulation simulation(&app);
        return RunSession(options, &simulation);
    }
    return RunSession(options, nullptr);
}

}  // namespace lunafer::app
