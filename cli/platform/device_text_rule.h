#pragma once

#include "text/device_text.h"

namespace lunafer::cli {

// The rule this platform's window decodes the dongle's texts with, for lunaferctl to use too.
DeviceTextRule PlatformDeviceTextRule();

}  // namespace lunafer::cli
