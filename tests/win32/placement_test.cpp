#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "tests/win32/window_driver.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

// How far apart two centres may be: the halving of odd sizes.
constexpr LONG kSlack = 2;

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

// The real Lunafer.exe's window, and the boxes it opens over it.
class PlacementTest : public LunaferWindowTest {
protected:
    // Opens a box with `open`, waits for it, and gives its centre; the box is then closed.
    POINT CentreOfBox(std::string_view caption, const std::function<void()>& open) {
        open();
        HWND box = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process_.dwProcessId, caption)) != nullptr; })) << caption;
        if (box == nullptr) {
            return {};
        }
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(box) != FALSE; }));
        const POINT centre = CentreOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        return centre;
    }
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
    ASSERT_TRUE(WaitFor([&] {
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
