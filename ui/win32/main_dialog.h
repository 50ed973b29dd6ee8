#pragma once

#include <windows.h>

#include <functional>
#include "hid/hid_system.h"

#include "ui/lunafer_dlg.h"
#include "ui/paced_window_host.h"
#include "ui/win32/win32_window_host.h"

namespace lunafer::win32 {

// A device event posted to the window by a replay, handled as WM_DEVICECHANGE: the system does not
// post WM_DEVICECHANGE with the arrival and removal types, whose lParam it takes for a pointer.
inline constexpr UINT WM_POSTED_DEVICECHANGE = WM_APP + 1;
// Posted by a replay that stopped: the window reports it from its message loop, never from inside
// the HID call that departed.
inline constexpr UINT WM_REPLAY_DEPARTED = WM_APP + 2;

// What --record and --replay add to the window.
struct MainDialogHooks {
    bool replayed = false;                                   // the device events are the recording's, posted
    double pace = 1.0;                                       // the dialog's timers and waits run this much faster
    std::function<void(HWND window)> created;                // once the window exists, before the dialog starts
    std::function<void(int controlId)> clicked;              // before the dialog handles a button click
    std::function<void(DeviceChange change)> deviceChanged;  // before it handles a device event
    std::function<void(HWND window)> departed;               // on WM_REPLAY_DEPARTED
};

// The main window: template 102 run modally, its messages turned into CLunaferDlg's handlers.
class MainDialog {
public:
    MainDialog(HINSTANCE instance, HidSystem& hid, MainDialogHooks hooks = {});
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Returns how the run ended (IDOK, IDCANCEL), or -1 when the window could not be made.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR ColourControl(UINT message, WPARAM wParam, LPARAM lParam, HWND window);

    HINSTANCE instance_;
    MainDialogHooks hooks_;
    Win32WindowHost host_;
    PacedWindowHost paced_;
    CLunaferDlg dlg_;
};

}  // namespace lunafer::win32
