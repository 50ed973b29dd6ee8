#pragma once

#include <string>

#include "hid/hid_system.h"

namespace lunafer {

// True when the system lists this interface path now. A listing that cannot be had counts as not
// listed: the caller then treats the interface as gone.
bool IsInterfaceListed(HidSystem& hid, const std::string& path);

}  // namespace lunafer
