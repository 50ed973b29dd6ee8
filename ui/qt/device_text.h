#pragma once

#include <QString>
#include <string_view>

namespace lunafer::qt {

// The dongle's 8-bit text for a label. Valid UTF-8 (which covers ASCII) reads as UTF-8, the
// system's encoding on Linux; anything else reads as Latin-1, one character per byte, so no byte
// is lost and no invalid sequence breaks the label.
QString DecodeDeviceText(std::string_view bytes);

}  // namespace lunafer::qt
