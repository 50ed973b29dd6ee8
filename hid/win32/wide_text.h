#pragma once

#include <string>
#include <string_view>

namespace lunafer::win32 {

// The Windows build's one conversion between the program's UTF-8 (its texts, interface paths) and
// the UTF-16 of the wide system functions, for the HID adapter and the window alike.
std::wstring Utf8ToWide(std::string_view utf8);

// The dongle's 8-bit bytes, decoded with the system's ANSI code page as the ANSI window functions
// would show them.
std::wstring AnsiToWide(std::string_view bytes);

std::string WideToUtf8(std::wstring_view wide);

}  // namespace lunafer::win32
