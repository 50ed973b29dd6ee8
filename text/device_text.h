#pragma once

#include <string>
#include <string_view>

namespace lunafer {

// The dongle's 8-bit text as characters, the way the Linux window and lunaferctl read it: valid
// UTF-8 (which covers ASCII) as UTF-8, the encoding of a Linux system; anything else as Latin-1,
// one character per byte, so no byte is lost and no invalid sequence breaks a label.
std::u32string DecodeDeviceText(std::string_view bytes);

}  // namespace lunafer
