#include "app/win32/debug_channel_sink.h"

#include <windows.h>

#include <string>

#include "hid/win32/wide_text.h"

namespace lunafer::win32 {
namespace {

// One line, its end included, to the debugger output and to standard error where there is one.
void WriteLine(const std::string& line) {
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

}  // namespace

bool DebugChannelSink::Enabled(diag::Category /*category*/, diag::Level level) const {
    return level == diag::Level::Warning || debug_;
}

void DebugChannelSink::Write(diag::Category category, diag::Level level, std::string_view line) {
    if (Enabled(category, level)) {
        const std::lock_guard lock(mutex_);
        WriteLine(std::string(diag::CategoryName(category)) + ": " + std::string(line) + "\n");
    }
}

}  // namespace lunafer::win32
