#pragma once

#include <windows.h>

namespace lunafer::win32 {

// Where the dialogs open, as the framework the dialogs come from places them: a modal dialog
// that its initialisation did not move is centred over its owner, or on the work area of its
// monitor when it has none; message boxes over their owner.

// The work area (the screen less the task bar) of the monitor the window is on.
RECT WorkAreaOf(HWND window);
// Moves the window, keeping its size, so that its centre is the area's centre.
void CentreOn(HWND window, const RECT& area);
// Centres the window over its owner, or on its work area when it has no visible owner.
void CentreOverOwner(HWND window);

// Centres the message box that this thread opens while it lives over `owner`.
class MessageBoxPlacement {
public:
    explicit MessageBoxPlacement(HWND owner);
    ~MessageBoxPlacement();
    MessageBoxPlacement(const MessageBoxPlacement&) = delete;
    MessageBoxPlacement& operator=(const MessageBoxPlacement&) = delete;

private:
    HHOOK hook_;
};

}  // namespace lunafer::win32
