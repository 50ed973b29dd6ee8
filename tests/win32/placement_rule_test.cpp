// Where a box opens over its owner, kept inside the work area: the rule alone, over rectangles.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/win32/placement.h"

namespace lunafer::win32 {
namespace {

// Each row gives the box's size, the owner and the work area, then the expected left and top. In
// the first row the owner's centre is 300, 250, so a 200 x 100 box starts at 200, 200.
TEST(CentredPosition, CentresOverTheOwnerAndStaysInsideTheWorkArea) {
    constexpr RECT kScreen{0, 0, 1024, 738};  // a 1024 x 768 screen less a 30-pixel task bar
    // The difference is halved, not each size: (100 - 51) / 2 is 24, where 50 - 25 would be 25.
    // Past the right edge, 1000 is pulled back to 1024 - 200 = 824. For a box larger than the area
    // the left and top limits win, so its start stays in view.
    const struct {
        const char* name;
        LONG width, height;
        RECT over, area;
        LONG x, y;
    } cases[] = {
        {"in the middle", 200, 100, {100, 100, 500, 400}, kScreen, 200, 200},
        {"odd sizes truncate", 50, 51, {0, 0, 101, 100}, kScreen, 25, 24},
        {"centred on the area itself", 200, 100, kScreen, kScreen, 412, 319},
        {"owner past the right edge", 200, 100, {900, 100, 1300, 400}, kScreen, 824, 200},
        {"owner past the bottom edge", 200, 100, {100, 600, 500, 900}, kScreen, 200, 638},
        {"owner past the left edge", 200, 100, {-300, 100, 100, 400}, kScreen, 0, 200},
        {"owner past the top edge", 200, 100, {100, -250, 500, 50}, kScreen, 200, 0},
        {"owner off the bottom-right corner", 300, 120, {1000, 700, 1500, 1100}, kScreen, 724, 618},
        {"task bar on the left and top", 200, 100, {0, 0, 300, 200}, {60, 40, 1024, 768}, 60, 50},
        {"a monitor left of the primary", 200, 100, {-150, 300, 150, 500}, {-1280, 0, 0, 1024}, -200, 350},
        {"larger than the area: on its left and top", 1200, 900, kScreen, kScreen, 0, 0},
        {"as wide as the area", 1024, 100, {500, 100, 900, 400}, kScreen, 0, 200},
    };
    for (const auto& c : cases) {
        const POINT at = CentredPosition(c.width, c.height, c.over, c.area);
        EXPECT_EQ(at.x, c.x) << c.name;
        // The name tells which row failed, as the loop runs on.
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}

}  // namespace
}  // namespace lunafer::win32
