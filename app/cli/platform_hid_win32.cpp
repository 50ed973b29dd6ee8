#include "app/cli/platform_hid.h"
#include "hid/forwarding_hid.h"
#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"

namespace lunafer::cli {
namespace {

// The SetupAPI walk together with the calls it walks over, owned as one (made before the base
// that forwards to it).
struct SetupApiWalk {
    win32::Win32DeviceApi api;
    win32::SetupApiHidSystem walk{api};
};
class WindowsHidSystem final : private SetupApiWalk, public ForwardingHidSystem {
public:
    WindowsHidSystem() : ForwardingHidSystem(walk) {}
};

}  // namespace

std::unique_ptr<HidSystem> MakePlatformHidSystem() {
    return std::make_unique<WindowsHidSystem>();
}

AccessAdvice PlatformAccessAdvice() {
    return {};  // Windows shares the vendor interface with every user: the generic hint serves
}

}  // namespace lunafer::cli
