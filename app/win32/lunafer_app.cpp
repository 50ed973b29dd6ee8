#include "app/win32/lunafer_app.h"

#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "app/win32/recorded_session.h"
#include "app/win32/window_options.h"

#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"
#include "ui/texts.h"
#include "ui/win32/main_dialog.h"
#include "ui/win32/text_encoding.h"

namespace lunafer::win32 {
namespace {

// The program's arguments after its name, as the system split them.
std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; words != nullptr && i < count; ++i) {
        arguments.emplace_back(words[i]);
    }
    ::LocalFree(words);
    return arguments;
}

}  // namespace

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

    const WindowOptions options = ParseWindowOptions(Arguments());
    if (!options.error.empty()) {
        ::MessageBoxW(nullptr, options.error.c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
        exitCode_ = 2;
        return FALSE;
    }
    {
        Win32DeviceApi deviceApi;
        SetupApiHidSystem platform(deviceApi);
        RecordedSession session;
        if (const std::optional<std::wstring> error = session.Prepare(options, platform)) {
            ::MessageBoxW(nullptr, error->c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
            exitCode_ = 2;
            return FALSE;
        }
        MainDialog dlg(Instance(), session.hid(), session.Hooks());
        m_pMainWnd = &dlg;
        dlg.DoModal();  // OK, Cancel or a window that could not be made: the clean-up follows alike

        shellManager.reset();
        ControlBarCleanUp();
        m_pMainWnd = nullptr;
        exitCode_ = session.exitCode();
    }
    return FALSE;
}

}  // namespace lunafer::win32
