#pragma once

#include "hid/win32/device_api.h"

namespace lunafer::win32 {

// DeviceApi over SetupAPI, the HID class services and CreateFileW.
class Win32DeviceApi final : public DeviceApi {
public:
    std::unique_ptr<InterfaceSet> PresentHidInterfaces() override;
    OpenResult OpenInterface(const std::string& path) override;
};

// What a failed CreateFile's error code says about the interface.
OpenError OpenErrorFromCode(unsigned long errorCode);

}  // namespace lunafer::win32
