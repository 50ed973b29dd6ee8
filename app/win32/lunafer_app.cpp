#include "app/win32/lunafer_app.h"

#include <commctrl.h>

#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"
#include "ui/win32/main_dialog.h"

namespace lunafer::win32 {

CLunaferApp theApp;

int CLunaferApp::InitInstance(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    // The restart manager may restart the program, which needs no command line for it; recovery,
    // autosave and reopening files stay off.
    ::RegisterApplicationRestart(nullptr, 0);

    Win32DeviceApi deviceApi;
    SetupApiHidSystem hid(deviceApi);
    MainDialog dlg(instance, hid);
    // OK and Cancel both end a run that went as it should.
    return dlg.DoModal() == -1 ? WINDOW_NOT_CREATED : 0;
}

}  // namespace lunafer::win32
