#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "hid/device_events.h"

namespace lunafer::win32 {

// The hot-plug port on the Win32 device notifications (RegisterDeviceNotificationW, one filter a
// class: USB devices, disks, HID interfaces). They go to a window: the one given (the main
// dialog, whose window procedure hands each WM_DEVICECHANGE to Receive), or a message-only window
// of its own, whose messages Wait pumps (the station has no message loop).
class DeviceNotifications final : public DeviceEvents {
public:
    explicit DeviceNotifications(HWND window = nullptr) : window_(window) {}
    ~DeviceNotifications() override;
    DeviceNotifications(const DeviceNotifications&) = delete;
    DeviceNotifications& operator=(const DeviceNotifications&) = delete;

    // The window the notifications go to, once it exists.
    void Attach(HWND window) { window_ = window; }

    bool Watch(DeviceInterfaceClass deviceClass) override;
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override;

    // A WM_DEVICECHANGE the window received, by its event type: arrivals and removal-completes
    // reach the listener.
    void Receive(std::uintptr_t eventType);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    HWND ownWindow_ = nullptr;
    std::vector<HDEVNOTIFY> registrations_;
    Listener listener_;
};

}  // namespace lunafer::win32
