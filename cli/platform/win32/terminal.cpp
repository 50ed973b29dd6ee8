#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/platform/terminal.h"
#include "hid/win32/wide_text.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace lunafer::cli {
namespace {

std::atomic<bool> interrupted{false};

// What a pipe or file has not taken: from its first failure on, every text is left out.
struct Lost {
    std::atomic<int> failure{0};  // an errno
    std::atomic<std::size_t> lines{0};
};
Lost losses[2];

Lost& LostOf(Stream stream) {
    return losses[stream == Stream::Out ? 0 : 1];
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // A second Ctrl+C goes to the default handler, which ends the program.
    return interrupted.exchange(true) ? FALSE : TRUE;
}

// A console, not a pipe or a file (nor NUL, which the C runtime counts as a terminal).
bool IsConsole(HANDLE handle, DWORD& mode) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool PrepareTerminal() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!IsConsole(out, mode)) {
        return false;
    }
    // Without escape-sequence processing (before Windows 10) the countdown gives way to plain lines.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void WriteText(Stream stream, std::string_view utf8) {
    const HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (IsConsole(handle, mode)) {
        const std::wstring wide = win32::Utf8ToWide(utf8);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::FILE* file = stream == Stream::Out ? stdout : stderr;
    Lost& lost = LostOf(stream);
    if (lost.failure == 0 &&
        (std::fwrite(utf8.data(), 1, utf8.size(), file) != utf8.size() || std::fflush(file) != 0)) {
        lost.failure = errno != 0 ? errno : EIO;
    }
    if (lost.failure != 0) {
        lost.lines += static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\n'));
    }
}

std::optional<LostText> TextNotWritten(Stream stream) {
    const Lost& lost = LostOf(stream);
    if (lost.failure == 0) {
        return std::nullopt;
    }
    return LostText{lost.lines, std::strerror(lost.failure)};
}

void InstallInterruptHandler() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool InterruptRequested() {
    return interrupted.load();
}

}  // namespace lunafer::cli
