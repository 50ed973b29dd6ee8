#include "app/linux/run.h"

#include <QApplication>
#include <cstdio>

#include "app/linux/command_line.h"
#include "app/linux/recorded_session.h"
#include "app/linux/simulation.h"
#include "app/linux/udev_device_events.h"
#include "hid/linux/hidraw_system.h"
#include "ui/lunafer_dlg.h"
#include "ui/paced_window_host.h"
#include "ui/qt/logging.h"
#include "ui/qt/lunafer_window.h"

namespace lunafer::app {

int RunWindow(HidSystem& hid, qt::DeviceEvents& events, const QList<QAction*>& extraMenuActions,
              const WindowSetup& setup) {
    qt::LunaferWindow window(events);
    for (QAction* action : extraMenuActions) {
        window.AddContextAction(action);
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

int RunLunafer(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Options first: --help and --version need no display.
    const CommandLine options = ParseCommandLine(arguments);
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
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(
            "lunafer: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
            "Start it from a desktop session, or under xvfb-run.\n",
            stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lunafer"));
    QApplication::setApplicationVersion(QStringLiteral(LUNAFER_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lunafer"));

    if (!options.replayFile.isEmpty()) {
        return RunReplayWindow(options);
    }
    if (options.mode == Mode::Simulate) {
        Simulation simulation(&app);
        return RunRecordedWindow(options, simulation.hid(), simulation,
                                 {simulation.unplugAction(), simulation.plugAction()});
    }
    linux_hid::HidrawSystem hid([](std::string_view line) {
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
        }
        qCDebug(lcLunafer).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    });
    UdevDeviceEvents events;
    return RunRecordedWindow(options, hid, events);
}

}  // namespace lunafer::app
