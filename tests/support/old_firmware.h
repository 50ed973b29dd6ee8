#pragma once

#include <string>

#include "hid/sim/virtual_dongle.h"

namespace lunafer::testing {

// A virtual dongle with the older firmware: it answers no status poll and takes no address change.
inline sim::FirmwareConfig OldFirmware() {
    sim::FirmwareConfig config;
    config.infoText1 = std::string(sim::OLD_FIRMWARE_INFO_TEXT1);
    return config;
}

}  // namespace lunafer::testing
