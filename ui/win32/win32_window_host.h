#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "hid/win32/device_notifications.h"
#include "ui/window_host.h"

namespace lunafer::win32 {

// A control of the main window: texts go to it as UTF-16.
class Win32Control final : public DialogControl {
public:
    explicit Win32Control(HWND window) : window_(window) {}
    void SetWindowText(std::string_view utf8) override;
    void SetDeviceText(const DeviceBytes& bytes) override;
    void Hide() override;

private:
    HWND window_;
};

// The window host of the main dialog window, once it exists (Attach). A request for the default
// handling of the current message (DefaultSysCommand, DefaultPaint) is recorded; the dialog
// procedure then leaves the message to the system's dialog handling. The dialog's registration for
// device notifications registers the window, unless `notified` is false (a replay, whose device
// events are the recording's): then it is answered true and nothing is registered.
class Win32WindowHost final : public WindowHost {
public:
    explicit Win32WindowHost(HINSTANCE instance, bool notified = true);
    ~Win32WindowHost() override;
    Win32WindowHost(const Win32WindowHost&) = delete;
    Win32WindowHost& operator=(const Win32WindowHost&) = delete;

    void Attach(HWND window) {
        window_ = window;
        notifications_.Attach(window);
    }
    HICON Icon() const { return icon_; }
    // The device notifications the window receives (each WM_DEVICECHANGE goes to Receive).
    DeviceNotifications& notifications() { return notifications_; }
    // True once when the last handler asked for the default handling.
    bool TakeDefaultRequest();

    // WindowHost
    DialogControl* GetDlgItem(int id) override;
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(unsigned id) override;
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override;
    void OutputDebugLine(std::string_view line) override;
    void Sleep(unsigned milliseconds) override;
    void SetIcon(IconSize size) override;
    void SetControlFont(int controlId, const PointFont& font) override;
    void RemoveThickFrame() override;
    bool HasSystemMenu() override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void RunAboutBox() override;
    void DefaultSysCommand(unsigned commandId, std::intptr_t parameter) override;
    bool IsIconic() override;
    PixelSize ClientSize() override;
    PixelSize LargeIconSize() override;
    void PaintMinimisedIcon(std::int32_t x, std::int32_t y) override;
    void DefaultPaint() override;

private:
    HINSTANCE instance_;
    HWND window_ = nullptr;
    HICON icon_;
    HFONT statusFont_ = nullptr;
    bool defaultRequested_ = false;
    bool notified_;
    DeviceNotifications notifications_;
    std::map<int, std::unique_ptr<Win32Control>> controls_;
};

}  // namespace lunafer::win32
