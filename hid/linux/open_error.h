#pragma once

#include "hid/hid_system.h"

namespace lunafer::linux_hid {

// Why open(2) of a hidraw node failed, from its errno.
OpenError OpenErrorFromErrno(int error);

}  // namespace lunafer::linux_hid
