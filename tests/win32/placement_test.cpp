#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "hid/win32/wide_text.h"
#include "tests/win32/lunafer_under_test.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using win32::Utf8ToWide;

// How far apart two centres may be: the halving of odd sizes.
constexpr LONG kSlack = 2;

bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs = 20000) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!condition()) {
        if (GetTickCount64() > end) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

HWND FindProcessDialog(DWORD process, std::string_view caption) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", Utf8ToWide(caption).c_str())) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process) {
            return window;
        }
    }
    return nullptr;
}

POINT CentreOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

POINT CentreOf(const RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Near(POINT a, POINT b) {
    return std::labs(a.x - b.x) <= kSlack && std::labs(a.y - b.y) <= kSlack;
}

// The real Lunafer.exe, started for one test and ended by force at its end.
class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + g_lunaferPath + L"\"";
        ASSERT_TRUE(CreateProcessW(g_lunaferPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process_));
        // Visible once its initialisation is over.
        ASSERT_TRUE(WaitUntil([&] {
            main_ = FindProcessDialog(process_.dwProcessId, texts::CAPTION_MAIN);
            return main_ != nullptr && IsWindowVisible(main_);
        }));
    }

    void TearDown() override {
        if (process_.hProcess == nullptr) {
            return;
        }
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    // Opens a box with `open`, waits for it, and gives its centre; the box is then closed.
    POINT CentreOfBox(std::string_view caption, const std::function<void()>& open) {
        open();
        HWND box = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (box = FindProcessDialog(process_.dwProcessId, caption)) != nullptr; }))
            << caption;
        if (box == nullptr) {
            return {};
        }
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(box) != FALSE; }));
        const POINT centre = CentreOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        return centre;
    }

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

TEST_F(PlacementTest, TheWindowOpensInTheMiddleOfTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const POINT window = CentreOf(main_);
    const POINT area = CentreOf(monitor.rcWork);
    EXPECT_TRUE(Near(window, area)) << window.x << "," << window.y << " vs " << area.x << "," << area.y;
}

TEST_F(PlacementTest, TheAboutBoxAndTheMessageBoxesOpenOverTheWindow) {
    // Away from the middle of the screen first, as a user may have moved it.
    RECT rect{};
    GetWindowRect(main_, &rect);
    SetWindowPos(main_, nullptr, rect.left - 60, rect.top - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitUntil([&] {
        RECT now{};
        GetWindowRect(main_, &now);
        return now.left == rect.left - 60;
    }));
    const POINT main = CentreOf(main_);

    const POINT about = CentreOfBox(texts::CAPTION_ABOUT, [&] { PostMessageW(main_, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); });
    EXPECT_TRUE(Near(about, main)) << "About box " << about.x << "," << about.y << " vs " << main.x << "," << main.y;

    // Without a dongle, "Enter pairing mode" answers with a message box.
    const POINT tip =
        CentreOfBox(texts::CAPTION_TIP, [&] { PostMessageW(GetDlgItem(main_, IDC_ENTER_PAIRING), BM_CLICK, 0, 0); });
    EXPECT_TRUE(Near(tip, main)) << "message box " << tip.x << "," << tip.y << " vs " << main.x << "," << main.y;
}

}  // namespace
}  // namespace lunafer::testing
