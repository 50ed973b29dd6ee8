#pragma once

#include <string>
#include <string_view>

#include "text/device_bytes.h"

namespace lunafer {

// The dongle's 8-bit text as characters, the way the Linux window and lunaferctl read it: valid
// UTF-8 (which covers ASCII) as UTF-8, the encoding of a Linux system; anything else as Latin-1,
// one character per byte, so no byte is lost and no invalid sequence breaks a label.
std::u32string DecodeDeviceText(std::string_view bytes);

// How a program turns the dongle's bytes into UTF-8 text: its platform's rule, the one its window
// reads them with. The composition root picks it and hands it to what decodes; nothing holds one
// globally.
using DeviceTextRule = std::string (*)(const DeviceBytes& bytes);

// The Linux rule (DecodeDeviceText) as UTF-8 text.
std::string Utf8OrLatin1(const DeviceBytes& bytes);

}  // namespace lunafer
