#include "app/cli/platform_hid.h"
#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"

namespace lunafer::cli {
namespace {

// The SetupAPI walk together with the calls it walks over, owned as one.
class WindowsHidSystem final : public HidSystem {
public:
    std::optional<std::vector<std::string>> ListInterfacePaths() override { return walk_.ListInterfacePaths(); }
    OpenResult Open(const std::string& path) override { return walk_.Open(path); }

private:
    win32::Win32DeviceApi api_;
    win32::SetupApiHidSystem walk_{api_};
};

}  // namespace

std::unique_ptr<HidSystem> MakePlatformHidSystem() {
    return std::make_unique<WindowsHidSystem>();
}

AccessAdvice PlatformAccessAdvice() {
    return {};  // Windows shares the vendor interface with every user: the generic hint serves
}

}  // namespace lunafer::cli
