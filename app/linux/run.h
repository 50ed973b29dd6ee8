#pragma once

#include <QList>
#include <functional>

#include "hid/device_events.h"
#include "hid/hid_system.h"
#include "ui/qt/lunafer_window.h"

class QAction;

namespace lunafer::app {

// The exit code when the main window cannot be created.
inline constexpr int WINDOW_NOT_CREATED = 1;

// What --record and --replay add to the window.
struct WindowSetup {
    std::function<void(qt::LunaferWindow&)> prepare;  // called before the dialog starts
    double replaySpeed = 1.0;                         // the dialog's timers and waits run this much faster
};

// Opens the main window on these HID interfaces and device events, and returns when it is closed:
// 0, or WINDOW_NOT_CREATED when the display refuses the window.
int RunWindow(HidSystem& hid, DeviceEvents& events, const QList<QAction*>& extraMenuActions = {},
              const WindowSetup& setup = {});

// The whole program: options -> plan -> host -> HID stack -> window (RunSession).
int RunLunafer(int argc, char** argv);

}  // namespace lunafer::app
