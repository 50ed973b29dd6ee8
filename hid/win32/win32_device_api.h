#pragma once

#include <memory>

#include "hid/hid_system.h"
#include "hid/win32/device_api.h"

namespace lunafer::win32 {

// DeviceApi over SetupAPI, the HID class services and CreateFileW.
class Win32DeviceApi final : public DeviceApi {
public:
    std::unique_ptr<InterfaceSet> PresentHidInterfaces() override;
    OpenResult OpenInterface(const std::string& path) override;
};

// The machine's HID interfaces: the SetupAPI walk over this DeviceApi, owned together.
std::unique_ptr<HidSystem> MakeMachineHidSystem();

// What a failed CreateFile's error code says about the interface.
OpenError OpenErrorFromCode(unsigned long errorCode);

}  // namespace lunafer::win32
