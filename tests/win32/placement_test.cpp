#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "tests/win32/lunafer_under_test.h"
#include "tests/win32/window_driver.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

// How far apart two centres may be: the halving of odd sizes.
constexpr LONG kSlack = 2;

using testing::CentreOf;  // of a window, beside this one of a rectangle

POINT CentreOf(const RECT& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

bool Near(POINT a, POINT b) {
    return std::labs(a.x - b.x) <= kSlack && std::labs(a.y - b.y) <= kSlack;
}

// The real Lunafer.exe's window, and the boxes it opens over it.
class PlacementTest : public LunaferWindowTest {
protected:
    // Opens a box with `open`, waits for it, and gives its place; the box is then closed.
    RECT PlaceOfBox(std::string_view caption, const std::function<void()>& open) {
        open();
        HWND box = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process_.dwProcessId, caption)) != nullptr; })) << caption;
        if (box == nullptr) {
            return {};
        }
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(box) != FALSE; }));
        RECT place{};
        GetWindowRect(box, &place);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        return place;
    }
    POINT CentreOfBox(std::string_view caption, const std::function<void()>& open) {
        return CentreOf(PlaceOfBox(caption, open));
    }

    // Moves the main window to `left`, `top` and waits until it is there.
    void MoveMainWindow(LONG left, LONG top) {
        SetWindowPos(main_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_TRUE(WaitFor([&] {
            RECT now{};
            GetWindowRect(main_, &now);
            return now.left == left && now.top == top;
        }));
    }
    void OpenAboutBox() { PostMessageW(main_, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }
    // Without a dongle, "Enter pairing mode" answers with a message box.
    void OpenMessageBox() { PostMessageW(GetDlgItem(main_, IDC_ENTER_PAIRING), BM_CLICK, 0, 0); }
};

TEST_F(PlacementTest, TheWindowOpensInTheMiddleOfTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTONEAREST), &monitor));
    const POINT window = CentreOf(main_);
    const POINT area = CentreOf(monitor.rcWork);
    EXPECT_TRUE(Near(window, area)) << window.x << "," << window.y << " vs " << area.x << "," << area.y;
}

TEST_F(PlacementTest, TheAboutBoxAndTheMessageBoxesOpenOverTheWindow) {
    // Away from the middle of the screen first, as a user may have moved it.
    RECT rect{};
    GetWindowRect(main_, &rect);
    MoveMainWindow(rect.left - 60, rect.top - 40);
    const POINT main = CentreOf(main_);

    const POINT about = CentreOfBox(texts::CAPTION_ABOUT, [&] { OpenAboutBox(); });
    EXPECT_TRUE(Near(about, main)) << "About box " << about.x << "," << about.y << " vs " << main.x << "," << main.y;

    const POINT tip = CentreOfBox(texts::CAPTION_TIP, [&] { OpenMessageBox(); });
    EXPECT_TRUE(Near(tip, main)) << "message box " << tip.x << "," << tip.y << " vs " << main.x << "," << main.y;
}

// A window moved almost off the screen: its boxes open as near its centre as the work area lets
// them, wholly inside it.
TEST_F(PlacementTest, BoxesOverAWindowNearAnEdgeStayInsideTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT area = monitor.rcWork;
    RECT rect{};
    GetWindowRect(main_, &rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    // The window's centre 20 pixels inside a corner of the work area.
    const POINT centres[] = {{area.right - 20, area.bottom - 20}, {area.left + 20, area.top + 20}};
    for (const POINT centre : centres) {
        SCOPED_TRACE(std::to_string(centre.x) + "," + std::to_string(centre.y));
        MoveMainWindow(centre.x - width / 2, centre.y - height / 2);
        for (const bool about : {true, false}) {
            const RECT box = PlaceOfBox(about ? texts::CAPTION_ABOUT : texts::CAPTION_TIP,
                                        [&] { about ? OpenAboutBox() : OpenMessageBox(); });
            const char* which = about ? "About box " : "message box ";
            EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                        box.bottom <= area.bottom)
                << which << box.left << "," << box.top << "-" << box.right << "," << box.bottom << " outside "
                << area.left << "," << area.top << "-" << area.right << "," << area.bottom;
            // Still as near the window's centre as the area allows: against the edge it was pushed to.
            EXPECT_TRUE(box.left == area.left || box.right == area.right) << which << box.left << "-" << box.right;
            EXPECT_TRUE(box.top == area.top || box.bottom == area.bottom) << which << box.top << "-" << box.bottom;
        }
    }
}

// A box raised while the window initialises, before it is shown: the identification request to a
// replayed dongle cannot be written. The box opens in the middle of the work area, as a box whose
// owner is not shown yet does, not over the hidden window's place.
TEST(StartUpBoxPlacementTest, ABoxRaisedBeforeTheWindowIsShownIsCentredOnTheWorkArea) {
    ASSERT_FALSE(g_recordingsDir.empty());
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(
        g_lunaferPath, L" --replay \"" + g_recordingsDir + L"\\info-write-fails.hidrec\" --replay-speed 0", process));
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        box = FindDialog(process.dwProcessId, texts::CAPTION_TIP_ZH);
        return box != nullptr && IsWindowVisible(box);
    })) << "no box captioned "
        << texts::CAPTION_TIP_ZH;
    if (box != nullptr) {
        EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), texts::INFO_WRITE_FAILED);
        const HWND main = FindDialog(process.dwProcessId, texts::CAPTION_MAIN);
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(IsWindowVisible(main)) << "the window was shown before its initialisation ended";
        EXPECT_EQ(GetWindow(box, GW_OWNER), main);
        const POINT centre = CentreOf(box);
        const POINT area = CentreOfWorkArea(box);
        EXPECT_TRUE(Near(centre, area)) << "box " << centre.x << "," << centre.y << " vs " << area.x << "," << area.y;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return ShownAndEnabled(main); })) << "the window did not open after the box";
    }
    EndProgram(process);
}

}  // namespace
}  // namespace lunafer::testing
