#pragma once

#include <memory>

#include "cli/dongle_link.h"
#include "hid/hid_system.h"

namespace lunafer::cli {

// The machine's HID devices as this build reaches them; null when the build has no device access.
std::unique_ptr<HidSystem> MakePlatformHidSystem();
// How a user gets access to a dongle node that refused to open.
AccessAdvice PlatformAccessAdvice();

}  // namespace lunafer::cli
