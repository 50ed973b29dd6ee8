#include "cli/platform/device_text_rule.h"

namespace lunafer::cli {

// A Linux system's encoding is UTF-8: the window's rule reads it, and anything else as Latin-1.
DeviceTextRule PlatformDeviceTextRule() {
    return &Utf8OrLatin1;
}

}  // namespace lunafer::cli
