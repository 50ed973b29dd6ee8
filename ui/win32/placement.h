#pragma once

#include <windows.h>

namespace lunafer::win32 {

// Where the dialogs open, as the framework the dialogs come from places them: a modal dialog
// that its initialisation did not move is centred over its owner, or on the work area of its
// monitor when it has no visible owner; message boxes over their owner. Either way the box is
// kept inside the work area.

// The top-left corner of a box of `width` x `height` centred over `over` and kept inside
// `workArea`: a box that would reach past an edge is moved back in, and one larger than the area
// lies on its left and top edges.
constexpr POINT CentredPosition(LONG width, LONG height, const RECT& over, const RECT& workArea) {
    LONG x = over.left + (over.right - over.left - width) / 2;
    LONG y = over.top + (over.bottom - over.top - height) / 2;
    x = x + width > workArea.right ? workArea.right - width : x;
    y = y + height > workArea.bottom ? workArea.bottom - height : y;
    x = x < workArea.left ? workArea.left : x;
    y = y < workArea.top ? workArea.top : y;
    return {x, y};
}

// The work area (the screen less the task bar) of the monitor the window is on.
RECT WorkAreaOf(HWND window);
// Moves the window, keeping its size, to its CentredPosition over `over` within `workArea`.
void CentreOn(HWND window, const RECT& over, const RECT& workArea);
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
