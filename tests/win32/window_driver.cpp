#include "tests/win32/window_driver.h"

#include "hid/win32/wide_text.h"
#include "tests/win32/lunafer_under_test.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {

using win32::Utf8ToWide;
using win32::WideToUtf8;

// The condition is tried at least once, even with a limit of 0. The limit is looked at only
// between tries, so a condition that blocks can overrun it.
bool WaitFor(const std::function<bool()>& condition, DWORD limitMs) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!condition()) {
        if (GetTickCount64() > end) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    // The message is answered by the window's own thread, so this call waits while that thread is
    // busy. At most 511 characters come back; longer texts are cut.
    const LRESULT length = SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return WideToUtf8(std::wstring(text, static_cast<std::size_t>(length)));
}

// GetWindowTextW reads what the system holds for a window of another process and sends it
// nothing, so a busy window cannot hold it up.
bool HasText(HWND control) {
    wchar_t text[8] = {};
    return control != nullptr && GetWindowTextW(control, text, 8) > 0;
}

bool ShownAndEnabled(HWND dialog) {
    return dialog != nullptr && IsWindowVisible(dialog) && IsWindowEnabled(dialog);
}

// Read back from the screen, so what counts is what was painted, not what a paint would give now.
int PixelsOfColour(HWND window, COLORREF colour) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int count = 0;
    if (bitmap != nullptr && width > 0 && height > 0) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
            const auto* pixel = static_cast<const DWORD*>(bits);  // 0x00RRGGBB
            // A COLORREF has red in its low byte while the bitmap has blue there, so the two are
            // swapped: RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 here.
            const DWORD wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
            for (LONG i = 0; i < width * height; ++i) {
                // The top byte of a 32-bit pixel carries no colour and may hold anything, so it is
                // masked off.
                count += (pixel[i] & 0xFFFFFF) == wanted ? 1 : 0;
            }
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return count;
}

POINT CentreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT CentreOfWorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

HWND FindDialog(DWORD process, std::string_view caption) {
    HWND window = nullptr;
    // Passing the last window found continues the search after it, so dialogs of other processes
    // with the same caption are stepped over. "#32770" is the system's dialog class, which message
    // boxes have as well.
    while ((window = FindWindowExW(nullptr, window, L"#32770", Utf8ToWide(caption).c_str())) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process) {
            return window;
        }
    }
    return nullptr;
}

bool StartProgram(const std::wstring& path, const std::wstring& arguments, PROCESS_INFORMATION& process,
                  HANDLE standardError) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (standardError != nullptr) {
        // This flag replaces all three standard handles; input and output stay null here.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = standardError;
    }
    std::wstring commandLine = L"\"" + path + L"\"" + arguments;
    // CreateProcessW may write into the command line, so it gets a modifiable buffer. Handles are
    // inherited only when there is one to hand over.
    return CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, standardError != nullptr ? TRUE : FALSE,
                          0, nullptr, nullptr, &startup, &process) != FALSE;
}

long long ExitCodeWithin(const PROCESS_INFORMATION& process, DWORD milliseconds) {
    // The wider return type keeps -1 apart from every exit code: 0xFFFFFFFF comes back as
    // 4294967295.
    if (WaitForSingleObject(process.hProcess, milliseconds) != WAIT_OBJECT_0) {
        return -1;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return exitCode;
}

void EndProgram(PROCESS_INFORMATION& process) {
    if (process.hProcess == nullptr) {
        return;
    }
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess returns before the process is gone; waiting lets callers delete or
        // reopen its files afterwards.
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Clearing the record makes a second call return at once instead of closing the handles twice.
    process = {};
}

void LunaferWindowTest::SetUp() {
    ASSERT_TRUE(StartProgram(g_lunaferPath, ExtraArguments(), process_))
        << "cannot start " << WideToUtf8(g_lunaferPath) << ", error " << GetLastError();
    // A window found by its caption may still be in its initialisation: wait until it is shown,
    // the status line has its first text, and the program waits for input.
    ASSERT_TRUE(WaitFor([&] {
        // main_ is set anew on each try, and Item looks its control up in it, so the search has to
        // come first.
        main_ = FindDialog(process_.dwProcessId, texts::CAPTION_MAIN);
        return ShownAndEnabled(main_) && HasText(Item(IDC_CONN_STATUS));
    })) << "no initialised window captioned "
        << texts::CAPTION_MAIN;
    ASSERT_EQ(WaitForInputIdle(process_.hProcess, 20000), 0u) << "Lunafer.exe never waited for input";
}

void LunaferWindowTest::TearDown() {
    EndProgram(process_);
}

HWND LunaferWindowTest::AwaitOwnedDialog(std::string_view caption) {
    HWND dialog = nullptr;
    // The box is looked up on each try, as it does not exist until the program has handled the
    // command.
    EXPECT_TRUE(WaitFor([&] { return ShownAndEnabled(dialog = FindDialog(process_.dwProcessId, caption)); }))
        << "no box captioned " << caption;
    if (dialog != nullptr) {
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), main_);
    }
    return dialog;
}

void LunaferWindowTest::ClickToClose(HWND dialog, int buttonId) {
    HWND button = GetDlgItem(dialog, buttonId);
    ASSERT_NE(button, nullptr);
    // Posting returns at once, whereas a sent click would wait for the button's handler to finish.
    PostMessageW(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) && ShownAndEnabled(main_); }));
}

std::wstring ReplayingLunaferTest::ExtraArguments() const {
    return L" --replay \"" + g_recordingsDir + L"\\" + recording_ + L"\"" + arguments_;
}

}  // namespace lunafer::testing
