#pragma once

#include <windows.h>

#include "ui/window_host.h"

namespace lunafer::win32 {

// Registers `window` for arrival and removal events of the interface class; false on failure.
// The registration lasts as long as the window.
bool RegisterInterfaceNotification(HWND window, DeviceInterfaceClass deviceClass);

}  // namespace lunafer::win32
