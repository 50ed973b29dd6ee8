#include "hid/win32/setupapi_hid_system.h"

#include "diag/log.h"

namespace lunafer::win32 {

std::optional<std::vector<std::string>> SetupApiHidSystem::ListInterfacePaths() {
    const std::unique_ptr<InterfaceSet> set = api_.PresentHidInterfaces();
    if (!set) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (std::uint32_t n = 0; set->HasElement(n); ++n) {
        if (std::optional<std::string> path = set->InterfacePath(n, DETAIL_BUFFER_BYTES)) {
            paths.push_back(std::move(*path));
        } else {
            diag::Debug(diag::Category::Hid, [n] {
                return "SetupAPI: interface " + std::to_string(n) + " skipped: its path could not be read";
            });
        }
    }
    return paths;
}

}  // namespace lunafer::win32
