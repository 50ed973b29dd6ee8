#include "app/win32/lunafer_app.h"

#include <commctrl.h>

#include <memory>

#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"
#include "ui/texts.h"
#include "ui/win32/main_dialog.h"
#include "ui/win32/text_encoding.h"

namespace lunafer::win32 {

CLunaferApp theApp;

CLunaferApp::CLunaferApp() : WinAppBase(nullptr) {
    m_dwRestartManagerSupportFlags = RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CLunaferApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    WinAppBase::InitInstance();
    EnableControlContainer();
    auto shellManager = std::make_unique<ShellManager>();
    SetDefaultVisualManager();
    SetRegistryKey(Utf8ToWide(texts::REGISTRY_KEY));

    {
        Win32DeviceApi deviceApi;
        SetupApiHidSystem hid(deviceApi);
        MainDialog dlg(Instance(), hid);
        m_pMainWnd = &dlg;
        dlg.DoModal();  // OK, Cancel or a window that could not be made: the clean-up follows alike

        shellManager.reset();
        ControlBarCleanUp();
        m_pMainWnd = nullptr;
    }
    return FALSE;
}

}  // namespace lunafer::win32
