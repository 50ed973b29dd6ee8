#include "ui/win32/device_notification.h"

#include <dbt.h>

namespace lunafer::win32 {
namespace {

// GUID_DEVINTERFACE_USB_DEVICE and GUID_DEVINTERFACE_DISK.
constexpr GUID kUsbDeviceClass{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr GUID kDiskClass{0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

}  // namespace

bool RegisterInterfaceNotification(HWND window, DeviceInterfaceClass deviceClass) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_reserved = 0;
    filter.dbcc_classguid = deviceClass == DeviceInterfaceClass::UsbDevice ? kUsbDeviceClass : kDiskClass;
    filter.dbcc_name[0] = L'\0';
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) != nullptr;
}

}  // namespace lunafer::win32
