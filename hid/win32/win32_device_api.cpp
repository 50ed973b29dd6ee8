#include "hid/win32/win32_device_api.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
// mingw-w64's hidsdi.h declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}
// clang-format on

#include <cstddef>
#include <string>
#include <vector>

#include "diag/log.h"
#include "hid/forwarding_hid.h"
#include "hid/win32/overlapped_hid_device.h"
#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/wide_text.h"

namespace lunafer::win32 {
namespace {

class SetupApiInterfaceSet final : public InterfaceSet {
public:
    SetupApiInterfaceSet(HDEVINFO set, const GUID& hidGuid) : set_(set), hidGuid_(hidGuid) {}
    ~SetupApiInterfaceSet() override { SetupDiDestroyDeviceInfoList(set_); }
    SetupApiInterfaceSet(const SetupApiInterfaceSet&) = delete;
    SetupApiInterfaceSet& operator=(const SetupApiInterfaceSet&) = delete;

    bool HasElement(std::uint32_t index) override {
        SP_DEVINFO_DATA element{};
        element.cbSize = sizeof(element);
        return SetupDiEnumDeviceInfo(set_, index, &element) != FALSE;
    }

    std::optional<std::string> InterfacePath(std::uint32_t index, std::size_t detailBufferBytes) override {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof(interfaceData);
        if (!SetupDiEnumDeviceInterfaces(set_, nullptr, &hidGuid_, index, &interfaceData)) {
            return std::nullopt;
        }
        // The buffer is made once and outlives the walk's queries, as the detail record needs.
        if (buffer_.size() != detailBufferBytes) {
            buffer_.assign(detailBufferBytes / sizeof(DWORD) + 1, 0);
        }
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer_.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set_, &interfaceData, detail, static_cast<DWORD>(detailBufferBytes),
                                              nullptr, nullptr)) {
            return std::nullopt;
        }
        return WideToUtf8(detail->DevicePath);
    }

private:
    HDEVINFO set_;
    GUID hidGuid_;
    std::vector<DWORD> buffer_;  // DWORD-aligned, as the detail record must be
};

// The system's text of an error code, as a debug line names it.
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? WideToUtf8(std::wstring_view(text, length)) : std::string("no text");
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message + " (error " + std::to_string(code) + ")";
}

}  // namespace

std::unique_ptr<InterfaceSet> Win32DeviceApi::PresentHidInterfaces() {
    GUID hidGuid{};
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<SetupApiInterfaceSet>(set, hidGuid);
}

OpenResult Win32DeviceApi::OpenInterface(const std::string& path) {
    HANDLE file =
        CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        diag::Debug(diag::Category::Hid, [&] { return "CreateFileW(" + path + "): " + SystemMessage(code); });
        return {nullptr, OpenErrorFromCode(code)};
    }
    return {std::make_unique<OverlappedHidDevice>(file), OpenError::None};
}

OpenError OpenErrorFromCode(unsigned long errorCode) {
    switch (errorCode) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DEVICE_NOT_CONNECTED:
            return OpenError::NotFound;
        case ERROR_ACCESS_DENIED:
            return OpenError::PermissionDenied;
        case ERROR_SHARING_VIOLATION:
            return OpenError::Busy;
        default:
            return OpenError::Other;
    }
}

namespace {

// The walk together with the calls it walks over (made before the base that forwards to it).
struct SetupApiWalk {
    Win32DeviceApi api;
    SetupApiHidSystem walk{api};
};
class MachineHidSystem final : private SetupApiWalk, public ForwardingHidSystem {
public:
    MachineHidSystem() : ForwardingHidSystem(walk) {}
};

}  // namespace

std::unique_ptr<HidSystem> MakeMachineHidSystem() {
    return std::make_unique<MachineHidSystem>();
}

}  // namespace lunafer::win32
