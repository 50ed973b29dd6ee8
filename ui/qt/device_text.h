#pragma once

#include <QString>
#include <string_view>

namespace lunafer::qt {

// The dongle's 8-bit text for a label, by the core's rule (lunafer::DecodeDeviceText).
QString DecodeDeviceText(std::string_view bytes);

}  // namespace lunafer::qt
