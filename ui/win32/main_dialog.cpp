#include "ui/win32/main_dialog.h"

#include "ui/resource_ids.h"
#include "ui/win32/placement.h"

namespace lunafer::win32 {

MainDialog::MainDialog(HINSTANCE instance, HidSystem& hid, MainDialogHooks hooks)
    : instance_(instance),
      hooks_(std::move(hooks)),
      host_(instance, !hooks_.replayed),
      paced_(host_, hooks_.pace),
      dlg_(hooks_.pace == 1.0 ? static_cast<WindowHost&>(host_) : paced_, hid) {
    host_.notifications().SetListener([this](DeviceChange change) {
        if (hooks_.deviceChanged) {
            hooks_.deviceChanged(change);
        }
        dlg_.OnDeviceChange(change);
    });
}

INT_PTR MainDialog::DoModal() {
    return ::DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr, DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<MainDialog*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
        self->host_.Attach(window);
        if (self->hooks_.created) {
            self->hooks_.created(window);
        }
        RECT before{};
        ::GetWindowRect(window, &before);
        const BOOL result = self->dlg_.OnInitDialog() ? TRUE : FALSE;
        // Centred on the work area, as the dialog framework places a modal dialog without an
        // owner, unless the initialisation moved it.
        RECT after{};
        ::GetWindowRect(window, &after);
        if (after.left == before.left && after.top == before.top) {
            const RECT area = WorkAreaOf(window);
            CentreOn(window, area, area);
        }
        return result;
    }
    auto* self = reinterpret_cast<MainDialog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->HandleMessage(window, message, wParam, lParam) : FALSE;
}

// TRUE: handled here. FALSE: the system's dialog handling takes the message.
INT_PTR MainDialog::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            dlg_.OnSysCommand(static_cast<unsigned>(wParam), static_cast<std::intptr_t>(lParam));
            return host_.TakeDefaultRequest() ? FALSE : TRUE;
        case WM_PAINT:
            dlg_.OnPaint();
            return host_.TakeDefaultRequest() ? FALSE : TRUE;
        case WM_QUERYDRAGICON:
            return dlg_.OnQueryDragIcon() == IDR_MAINFRAME ? reinterpret_cast<INT_PTR>(host_.Icon()) : 0;
        case WM_DEVICECHANGE:
        case WM_POSTED_DEVICECHANGE:
            // The message's values end here: the dialog hears which device change it was. A
            // replay's window hears the recording's (posted) ones only.
            if (message == WM_POSTED_DEVICECHANGE || !hooks_.replayed) {
                host_.notifications().Receive(static_cast<std::uintptr_t>(wParam));
            }
            ::SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return ColourControl(message, wParam, lParam, window);
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                ::EndDialog(window, id);
                return TRUE;
            }
            if (HIWORD(wParam) == BN_CLICKED && hooks_.clicked) {
                hooks_.clicked(id);
            }
            return HIWORD(wParam) == BN_CLICKED && dlg_.OnBnClicked(id) ? TRUE : FALSE;
        }
        case WM_TIMER:
            dlg_.OnTimer(static_cast<std::uintptr_t>(wParam));
            return TRUE;
        case WM_REPLAY_DEPARTED:
            if (hooks_.departed) {
                hooks_.departed(window);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// The system's colours and brush first, then the dialog's text colour rule for the control.
INT_PTR MainDialog::ColourControl(UINT message, WPARAM wParam, LPARAM lParam, HWND window) {
    const LRESULT brush = ::DefWindowProcW(window, message, wParam, lParam);
    const int id = message == WM_CTLCOLORDLG ? 0 : ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if (const std::optional<ColorRef> colour = dlg_.OnCtlColor(id)) {
        ::SetTextColor(reinterpret_cast<HDC>(wParam), *colour);
    }
    return static_cast<INT_PTR>(brush);
}

}  // namespace lunafer::win32
