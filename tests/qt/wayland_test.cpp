// The window under a Wayland compositor (weston, headless: scripts/on_weston.py), on Qt's Wayland
// platform, where a client draws its own decorations and cannot place itself.
#include <QToolButton>
#include <climits>

#include "tests/qt/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/qt/caption_bar.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/frame_extents.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

class WaylandTest : public WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
            << "not on Wayland (scripts/on_weston.py, QT_QPA_PLATFORM=wayland)";
    }
};

// Qt's own decorations would offer a maximise button; the window has the buttons it has under
// X11, minimise and close, on a caption of its own, and the controls sit below it where the
// template says.
TEST_F(WaylandTest, TheWindowHasACaptionWithMinimiseAndCloseAndNoMaximise) {
    Start();
    EXPECT_EQ(window.windowHandle()->frameMargins(), QMargins()) << "Qt drew its own decorations";
    qt::CaptionBar* caption = window.ownCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->geometry(), QRect(0, 0, window.width(), caption->height()));
    EXPECT_EQ(caption->accessibleName(), QStringLiteral("Orbek-dongle-Pairing tool-V1.0.0.4"));
    QStringList buttons;
    for (const QToolButton* button : caption->findChildren<QToolButton*>()) {
        buttons << button->accessibleName();
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->accessibleName().toStdString();
    }
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Minimise"), QStringLiteral("Close")}));

    const qt::BaseUnits units = qt::MeasureBaseUnits(window.font());
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        if (control.id != -1) {
            const QRect rect = DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
            EXPECT_EQ(QRect(Widget(control.id)->mapTo(&window, QPoint(0, 0)), Widget(control.id)->size()),
                      rect.translated(0, caption->height()))
                << control.name;
        }
    }
    const QSize client = DialogUnitsToPixels(units, 0, 0, 368, 245).size();
    EXPECT_EQ(window.size(), client + QSize(0, caption->height()));
    EXPECT_EQ(window.ClientSize().width, client.width());
    EXPECT_EQ(window.ClientSize().height, client.height());
}

// The caption's buttons are the system menu's commands: they reach the dialog's OnSysCommand.
TEST_F(WaylandTest, TheCaptionsButtonsMinimiseAndCloseTheWindow) {
    Start();
    bool minimising = false;
    class StateWatch final : public QObject {
    public:
        explicit StateWatch(bool& minimising) : minimising_(minimising) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::WindowStateChange &&
                (static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized)) {
                minimising_ = true;
            }
            return false;
        }

    private:
        bool& minimising_;
    } watch(minimising);
    window.installEventFilter(&watch);
    QTest::mouseClick(window.ownCaption()->minimiseButton(), Qt::LeftButton);
    EXPECT_TRUE(minimising) << "the window was not asked to minimise";
    window.removeEventFilter(&watch);

    window.showNormal();
    ASSERT_TRUE(AwaitExposed(&window));
    QTest::mouseClick(window.ownCaption()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// The X11 manager is asked for its frame before a window maps, for up to a second; a Wayland
// window knows its frame at once (its own: none), so its start waits for nothing. An unbounded
// wait here would hang the test, not pass it.
TEST_F(WaylandTest, TheFrameIsKnownAtOnceWithoutAskingAWindowManager) {
    window.winId();
    EXPECT_EQ(qt::FrameExtentsBeforeMapping(window.windowHandle(), INT_MAX), std::optional<QMargins>(QMargins()));
    Start();
    EXPECT_EQ(qt::FrameExtentsBeforeMapping(window.windowHandle(), INT_MAX), std::optional<QMargins>(QMargins()));
}

// The window works as it does elsewhere: it connects, its boxes open over it and close.
TEST_F(WaylandTest, TheWindowConnectsAndItsBoxesOpenAndClose) {
    hid.AddDongle();
    Start();
    EXPECT_EQ(Text(IDC_CONN_STATUS), QStringLiteral("Connected"));
    ShownBox about;
    bool exposed = false;
    CloseNextModal(&about, [&] { exposed = AwaitExposed(QApplication::activeModalWidget()); });
    dlg.OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_EQ(about.caption, QStringLiteral("关于 Lunafer"));
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace lunafer::testing
