#pragma once

#include <windows.h>

#include "hid/hid_system.h"
#include "ui/lunafer_dlg.h"
#include "ui/win32/win32_window_host.h"

namespace lunafer::win32 {

// The main window: template 102 run modally, its messages turned into CLunaferDlg's handlers.
class MainDialog {
public:
    MainDialog(HINSTANCE instance, HidSystem& hid);
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Returns how the run ended (IDOK, IDCANCEL), or -1 when the window could not be made.
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR ColourControl(UINT message, WPARAM wParam, LPARAM lParam, HWND window);

    HINSTANCE instance_;
    Win32WindowHost host_;
    CLunaferDlg dlg_;
};

}  // namespace lunafer::win32
