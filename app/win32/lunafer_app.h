#pragma once

#include <windows.h>

namespace lunafer::win32 {

// The exit code when the main window cannot be made.
inline constexpr int WINDOW_NOT_CREATED = 1;

// The application object: prepares the platform, runs the main dialog modally and ends.
class CLunaferApp final {
public:
    // The whole run, with the module that holds the resources; returns the process's exit code:
    // 0 once the window was closed, or WINDOW_NOT_CREATED. Nothing is shown when the window
    // cannot be made.
    int InitInstance(HINSTANCE instance);
};

extern CLunaferApp theApp;

}  // namespace lunafer::win32
