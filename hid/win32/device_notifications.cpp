#include "hid/win32/device_notifications.h"

#include <dbt.h>

#include "hid/win32/device_change_message.h"

namespace lunafer::win32 {
namespace {

// GUID_DEVINTERFACE_USB_DEVICE, GUID_DEVINTERFACE_DISK and GUID_DEVINTERFACE_HID.
constexpr GUID kUsbDeviceClass{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr GUID kDiskClass{0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
constexpr GUID kHidClass{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr wchar_t kWindowClass[] = L"LunaferDeviceNotifications";

const GUID& ClassGuid(DeviceInterfaceClass deviceClass) {
    switch (deviceClass) {
        case DeviceInterfaceClass::UsbDevice:
            return kUsbDeviceClass;
        case DeviceInterfaceClass::Disk:
            return kDiskClass;
        case DeviceInterfaceClass::HidInterface:
            break;
    }
    return kHidClass;
}

}  // namespace

DeviceNotifications::~DeviceNotifications() {
    for (HDEVNOTIFY registration : registrations_) {
        ::UnregisterDeviceNotification(registration);
    }
    if (ownWindow_ != nullptr) {
        ::DestroyWindow(ownWindow_);
    }
}

bool DeviceNotifications::Watch(DeviceInterfaceClass deviceClass) {
    if (window_ == nullptr) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &DeviceNotifications::Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassW(&windowClass);
        ownWindow_ =
            ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, this);
        window_ = ownWindow_;
        if (window_ == nullptr) {
            return false;
        }
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    filter.dbcc_classguid = ClassGuid(deviceClass);
    filter.dbcc_name[0] = L'\0';
    const HDEVNOTIFY registration = ::RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (registration == nullptr) {
        return false;
    }
    registrations_.push_back(registration);
    return true;
}

void DeviceNotifications::Wait(int ms) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms < 0 ? 0 : ms), QS_ALLINPUT);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void DeviceNotifications::Receive(std::uintptr_t eventType) {
    const DeviceChange change = DeviceChangeOfMessage(eventType);
    if (change != DeviceChange::None && listener_) {
        listener_(change);
    }
}

LRESULT CALLBACK DeviceNotifications::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == WM_DEVICECHANGE) {
        if (auto* self = reinterpret_cast<DeviceNotifications*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
            self->Receive(wParam);
        }
        return TRUE;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace lunafer::win32
