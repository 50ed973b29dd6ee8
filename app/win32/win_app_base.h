#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace lunafer::win32 {

// The restart manager may restart the program; recovery, autosave and reopening files stay off.
inline constexpr DWORD RESTART_MANAGER_SUPPORT_RESTART = 0x01;

// The least of an application framework that the program relies on: an application object whose
// InitInstance the entry calls once, restart-manager registration, and a recorded registry key.
// The framework steps that only tidy a framework's own state are no-ops here.
class WinAppBase {
public:
    // A null name: the module's file name without its extension.
    explicit WinAppBase(const wchar_t* appName = nullptr);
    virtual ~WinAppBase() = default;
    WinAppBase(const WinAppBase&) = delete;
    WinAppBase& operator=(const WinAppBase&) = delete;

    // The base start-up: registers with the restart manager when the flags ask for restarts.
    virtual BOOL InitInstance();

    // Runs the application from the program's entry and gives the process's exit code.
    int Run(HINSTANCE instance);

    HINSTANCE Instance() const { return instance_; }
    const std::wstring& AppName() const { return appName_; }
    const std::wstring& RegistryKey() const { return registryKey_; }

protected:
    // Recorded as the place of the program's profile; the program stores nothing under it.
    void SetRegistryKey(std::wstring_view key) { registryKey_ = key; }

    // No-ops: no ActiveX controls are hosted, the controls keep the classic look, and there are
    // no shell or control-bar states to release.
    static void EnableControlContainer() {}
    static void SetDefaultVisualManager() {}
    static void ControlBarCleanUp() {}

    int exitCode_ = 0;  // what Run gives back
    DWORD m_dwRestartManagerSupportFlags = 0;
    void* m_pMainWnd = nullptr;  // the window object running as the main window, if any

private:
    HINSTANCE instance_ = nullptr;
    std::wstring appName_;
    std::wstring registryKey_;
};

// Stands in for the framework's shell manager: made and deleted around the modal run, does
// nothing.
struct ShellManager {};

}  // namespace lunafer::win32
