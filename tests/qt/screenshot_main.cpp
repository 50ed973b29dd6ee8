// Takes the README's picture: the window under Xvfb during a simulated pairing.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "app/linux/simulation.h"
#include "tests/qt/dark_palette.h"
#include "ui/lunafer_dlg.h"
#include "ui/qt/lunafer_window.h"
#include "ui/qt/static_text.h"
#include "ui/resource_ids.h"

// lunafer_screenshot <png file> [--dark]: --dark takes it under a dark desktop palette, to look at.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && !(argc == 3 && QByteArray(argv[2]) == "--dark")) {
        std::fputs("usage: lunafer_screenshot <png file> [--dark]\n", stderr);
        return 2;
    }
    // Set before the window is made, so that it is built under the dark palette.
    if (argc == 3) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(lunafer::testing::DarkPalette());
    }
    // The dialog is declared last and so destroyed first. It needs the window and the simulated
    // devices to be built, and the window is given the dialog before Start().
    lunafer::app::Simulation simulation(&app);
    lunafer::qt::LunaferWindow window(simulation);
    lunafer::CLunaferDlg dialog(window, simulation.hid());
    window.Attach(&dialog);
    window.Start();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    QTest::mouseClick(window.ControlWidget(IDC_ENTER_PAIRING), Qt::LeftButton);
    auto* state = dynamic_cast<lunafer::qt::StaticText*>(window.ControlWidget(IDC_DONGLE_STATE));
    // Polls by hand, at most ten times, and stops at the first poll that shows "Pairing...".
    for (int tick = 0; tick < 10 && state->text() != QStringLiteral("Pairing..."); ++tick) {
        dialog.OnTimer(lunafer::POLL_TIMER_ID);
    }
    // This further poll can change the state again, which is why the text is checked once more
    // after the picture is taken.
    dialog.OnTimer(lunafer::POLL_TIMER_ID);
    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]));
    // Detached while both still exist, as the dialog goes before the window.
    window.Attach(nullptr);
    if (!saved || state->text() != QStringLiteral("Pairing...")) {
        std::fputs("lunafer_screenshot: the window did not reach \"Pairing...\" or the picture was not saved\n",
                   stderr);
        return 1;
    }
    return 0;
}
