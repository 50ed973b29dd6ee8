#include "hid/interface_presence.h"

#include <algorithm>

namespace lunafer {

bool IsInterfaceListed(HidSystem& hid, const std::string& path) {
    const auto paths = hid.ListInterfacePaths();
    return paths && std::find(paths->begin(), paths->end(), path) != paths->end();
}

}  // namespace lunafer
