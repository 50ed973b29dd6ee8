/*
 * Reports HID arrivals and removals by way of window messages. Start creates a hidden window and
 * registers it for device notifications; WM_DEVICECHANGE then reaches Procedure, which folds each
 * change into pending_. Wait pumps the messages and hands that value over. A window's messages are
 * delivered only on the thread that made it, so Start and Wait must run on the same one.
 */
#include <windows.h>

#include <dbt.h>

#include "app/cli/platform_device_events.h"
#include "hid/win32/device_change_message.h"

namespace lunafer::cli {
namespace {

// GUID_DEVINTERFACE_HID: the dongle's vendor interface is one of these.
constexpr GUID HID_INTERFACE_CLASS{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr wchar_t WINDOW_CLASS[] = L"LunaferctlDeviceEvents";

// Device notifications through a message-only window on the station's thread: Wait pumps its
// messages while it waits.
class WindowDeviceEvents final : public DeviceEventSource {
public:
    bool Start() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &WindowDeviceEvents::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WINDOW_CLASS;
        RegisterClassW(&windowClass);
        // Passing this as the last argument is what lets Procedure find the object. With no class
        // of that name registered, the call returns null and Start fails.
        window_ =
            CreateWindowExW(0, WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this);
        if (window_ == nullptr) {
            return false;
        }
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof(filter);
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = HID_INTERFACE_CLASS;
        // A message-only window gets no broadcasts, so device messages arrive only through this
        // registration.
        notification_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        return notification_ != nullptr;
    }

    ~WindowDeviceEvents() override {
        // Either handle may still be null here, after a Start that failed partway.
        if (notification_ != nullptr) {
            UnregisterDeviceNotification(notification_);
        }
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }

    DeviceChange Wait(int ms) override {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const DeviceChange event = pending_;
        // Cleared once read, so one change is not reported by two waits.
        pending_ = DeviceChange::None;
        return event;
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // WM_NCCREATE comes before the window is usable, so later device messages find the
            // pointer set. The message still goes on to DefWindowProcW, whose result lets creation
            // continue.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        } else if (message == WM_DEVICECHANGE) {
            if (auto* self = reinterpret_cast<WindowDeviceEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
                const DeviceChange change = win32::DeviceChangeOfMessage(wParam);
                // An arrival replaces whatever is pending; another change fills only an empty
                // slot. Removal then Arrival leaves Arrival, and Arrival then Removal leaves it
                // too.
                if (change == DeviceChange::Arrival || self->pending_ == DeviceChange::None) {
                    self->pending_ = change;
                }
            }
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
    DeviceChange pending_ = DeviceChange::None;
};

}  // namespace

std::unique_ptr<DeviceEventSource> MakePlatformDeviceEvents() {
    auto window = std::make_unique<WindowDeviceEvents>();
    if (window->Start()) {
        return window;
    }
    return std::make_unique<RescanEverySecond>();
}

}  // namespace lunafer::cli
