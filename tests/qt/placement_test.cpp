#include <QScreen>

#include "tests/qt/window_fixture.h"
#include "ui/qt/placement.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// How far apart two centres may be: rounding, and a frame the window manager adds on one side.
constexpr int kSlack = 3;

void ExpectCentredOn(const QRect& window, const QRect& area, const char* what) {
    EXPECT_LE(std::abs(window.center().x() - area.center().x()), kSlack) << what;
    EXPECT_LE(std::abs(window.center().y() - area.center().y()), kSlack) << what;
}

class PlacementTest : public WindowTest {};

TEST_F(PlacementTest, TheWindowOpensInTheMiddleOfTheScreensWorkArea) {
    Start();
    ExpectCentredOn(window.frameGeometry(), window.screen()->availableGeometry(), "main window");
}

TEST_F(PlacementTest, TheAboutBoxAndTheMessageBoxesOpenOverTheWindow) {
    Start();
    window.move(window.pos() + QPoint(-40, -30));  // away from the screen's middle
    ASSERT_TRUE(AwaitSignalUntil(window.windowHandle(), &QWindow::xChanged, [&] {
        return window.frameGeometry().center() != window.screen()->availableGeometry().center();
    }));
    const QRect main = window.frameGeometry();
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"About box", [&] { dlg.OnSysCommand(IDM_ABOUTBOX, 0); }},
        {"message box", [&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); }},
    };
    for (const auto& [what, open] : boxes) {
        QRect box;
        CloseNextModal(nullptr, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (AwaitExposed(modal)) {
                box = modal->frameGeometry();
            }
        });
        open();
        ASSERT_FALSE(box.isNull()) << what;
        ExpectCentredOn(box, main, what);
    }
}

// A box raised while the window initialises has no shown owner to centre over: it opens in the
// middle of the screen's work area, not over where the hidden window would be.
TEST(PlacementAtStartTest, ABoxRaisedBeforeTheWindowIsShownOpensInTheMiddleOfTheWorkArea) {
    struct Case {
        const char* what;
        std::function<void(sim::VirtualHidSystem&, TestDeviceEvents&)> cause;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"listing failed", [](sim::VirtualHidSystem& hid, TestDeviceEvents&) { hid.SetListingFails(true); }, 1},
        {"hotplug registration failed",
         [](sim::VirtualHidSystem&, TestDeviceEvents& events) { events.watchSucceeds = false; }, 2},
    };
    for (const Case& c : cases) {
        VirtualWindow w;
        c.cause(w.hid, w.events);
        std::vector<QRect> boxes;
        const WindowWatch closer([&](QWidget* modal) {  // records and closes each box as it opens
            if (AwaitExposed(modal)) {
                boxes.push_back(modal->frameGeometry());
            }
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        w.window.Attach(&w.dlg);
        w.window.Start();
        EXPECT_FALSE(w.window.isVisible()) << c.what;
        ASSERT_EQ(boxes.size(), c.boxes) << c.what;
        for (const QRect& box : boxes) {
            ExpectCentredOn(box, w.window.screen()->availableGeometry(), c.what);
        }
    }
}

// The rule alone: the whole frame centred, then moved inside the work area.
TEST(CentredClientPositionTest, CentresTheFrameAndKeepsItInsideTheWorkArea) {
    const QRect screen(0, 0, 1280, 800);
    const QMargins openbox(1, 20, 1, 1);  // left, top, right, bottom
    struct Case {
        const char* what;
        QSize client;
        QMargins frame;
        QRect over;
        QPoint expected;
    };
    const Case cases[] = {
        {"no frame", {600, 400}, {}, screen, {340, 200}},
        // The frame 602 x 421 centred: its corner at 339, 189; the client 1, 20 inside it.
        {"a title bar", {600, 400}, openbox, screen, {340, 209}},
        {"over an owner", {200, 100}, openbox, {100, 100, 402, 221}, {201, 170}},
        {"past the right and bottom", {200, 100}, openbox, {1200, 750, 200, 100}, {1079, 699}},
        {"past the left and top", {200, 100}, openbox, {-150, -80, 100, 50}, {1, 20}},
        {"larger than the work area", {1400, 900}, openbox, screen, {1, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qt::CentredClientPosition(c.client, c.frame, c.over, screen), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace lunafer::testing
