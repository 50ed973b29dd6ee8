#pragma once

#include <string>
#include <string_view>

namespace lunafer::win32 {

// The program's own texts are UTF-8; the windows take UTF-16.
std::wstring Utf8ToWide(std::string_view utf8);

// The dongle's 8-bit bytes, decoded with the system's ANSI code page as the ANSI window functions
// would show them.
std::wstring AnsiToWide(std::string_view bytes);

std::string WideToUtf8(std::wstring_view wide);

}  // namespace lunafer::win32
