#pragma once

#include <QList>

#include "hid/hid_system.h"
#include "ui/qt/device_events.h"

class QAction;

namespace lunafer::app {

// The exit code when the main window cannot be created.
inline constexpr int WINDOW_NOT_CREATED = 1;

// Opens the main window on these HID interfaces and device events, and returns when it is closed:
// 0, or WINDOW_NOT_CREATED when the display refuses the window.
int RunWindow(HidSystem& hid, qt::DeviceEvents& events, const QList<QAction*>& extraMenuActions = {});

// The whole program: options, then the real dongle or the simulation.
int RunLunafer(int argc, char** argv);

}  // namespace lunafer::app
