// The yardstick for Lunafer.exe's start-up under Wine: a bare program that initialises the common
// controls first, as the tool's start does, walks the present HID interfaces once with SetupAPI, as
// its connection attempt does, and runs the same dialog template (102, from the same resources)
// modally, with no handling of its own.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include "ui/resource_ids.h"

namespace {

void WalkHidInterfaces() {
    GUID hid{};
    HidD_GetHidGuid(&hid);
    HDEVINFO set = SetupDiGetClassDevsW(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD buffer[1024 / sizeof(DWORD)] = {};
    for (DWORD n = 0;; ++n) {
        SP_DEVINFO_DATA element{};
        element.cbSize = sizeof(element);
        if (!SetupDiEnumDeviceInfo(set, n, &element)) {
            break;
        }
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof(interfaceData);
        if (SetupDiEnumDeviceInterfaces(set, nullptr, &hid, n, &interfaceData)) {
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            SetupDiGetDeviceInterfaceDetailW(set, &interfaceData, detail, sizeof(buffer), nullptr, nullptr);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
}

INT_PTR CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    WalkHidInterfaces();
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr, BareProc, 0);
    return 0;
}
