#include "app/win32/warning.h"

#include <windows.h>

#include <string>

#include "hid/win32/wide_text.h"

namespace lunafer::win32 {

void Warn(std::string_view utf8) {
    const std::string line = "Lunafer: " + std::string(utf8) + "\n";
    const std::wstring wide = Utf8ToWide(line);
    ::OutputDebugStringW(wide.c_str());
    // A window program has no standard error unless it was started with one.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(error, &mode)) {
        ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

}  // namespace lunafer::win32
