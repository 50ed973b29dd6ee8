#include "app/cli/device_text_rule.h"
#include "text/device_text.h"

namespace lunafer::cli {

// A Linux system's encoding is UTF-8: the window's rule reads it, and anything else as Latin-1.
DeviceTextRule PlatformDeviceTextRule() {
    return &lunafer::DecodeDeviceText;
}

}  // namespace lunafer::cli
