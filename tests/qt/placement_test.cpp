#include <QScreen>

#include "tests/qt/window_fixture.h"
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.frameGeometry().center() != window.screen()->availableGeometry().center(); }, 5000));
    const QRect main = window.frameGeometry();
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"About box", [&] { dlg.OnSysCommand(IDM_ABOUTBOX, 0); }},
        {"message box", [&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); }},
    };
    for (const auto& [what, open] : boxes) {
        QRect box;
        CloseNextModal(nullptr, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (QTest::qWaitForWindowExposed(modal)) {
                box = modal->frameGeometry();
            }
        });
        open();
        ASSERT_FALSE(box.isNull()) << what;
        ExpectCentredOn(box, main, what);
    }
}

}  // namespace
}  // namespace lunafer::testing
