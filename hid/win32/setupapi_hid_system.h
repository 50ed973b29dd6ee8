#pragma once

#include "hid/hid_system.h"
#include "hid/win32/device_api.h"

namespace lunafer::win32 {

// The HID system port over SetupAPI: the interface walk and CreateFile, through DeviceApi.
class SetupApiHidSystem final : public HidSystem {
public:
    explicit SetupApiHidSystem(DeviceApi& api) : api_(api) {}

    // One index n drives both walks: the element walk decides how far to go, and the n-th HID
    // interface of the whole set is asked for. An index whose interface or detail query fails is
    // skipped; the paths keep the set's order.
    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override { return api_.OpenInterface(path); }

private:
    DeviceApi& api_;
};

}  // namespace lunafer::win32
