#include "app/win32/win_app_base.h"

namespace lunafer::win32 {
namespace {

std::wstring ModuleBaseName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.find_last_of(L'.'));
}

}  // namespace

WinAppBase::WinAppBase(const wchar_t* appName) : appName_(appName != nullptr ? appName : L"") {}

BOOL WinAppBase::InitInstance() {
    if ((m_dwRestartManagerSupportFlags & RESTART_MANAGER_SUPPORT_RESTART) != 0) {
        // The program has no command line to hand back at a restart.
        ::RegisterApplicationRestart(nullptr, 0);
    }
    return TRUE;
}

int WinAppBase::Run(HINSTANCE instance) {
    instance_ = instance;
    if (appName_.empty()) {
        appName_ = ModuleBaseName();
    }
    // InitInstance returns false when the program has done its work; there is no message loop.
    InitInstance();
    return exitCode_;
}

}  // namespace lunafer::win32
