// The window under a Wayland compositor (weston, headless: scripts/on_weston.py), on Qt's Wayland
// platform, where a client draws its own decorations and cannot place itself.
#include <QAccessible>
#include <QToolButton>
#include <climits>
#include <map>

#include "tests/qt/dark_palette.h"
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

// What a box shows under Wayland, read while it is open.
struct BoxSeen {
    bool opened = false;
    QMargins decorations{-1, -1, -1, -1};  // Qt's own, around the box
    QRect box;
    QRect caption;
    QString captionName;
    QStringList buttons;  // the caption's, by what a reader calls them
    bool buttonsTakeFocus = false;
    int contentsTop = INT_MAX;   // where the box's own contents begin
    bool contentsInside = true;  // all of them within the edge: none cut
    QRgb edge = 0;               // the box's outermost pixel, halfway down its left side
    QRgb dark = 0;               // the box's palette's Dark
    double titleContrast = 0;    // the caption's title against its fill
    QStringList read;            // the texts and buttons of the box's accessible tree, in order
};

// A box's own caption (a CaptionBar has no meta-object of its own to find it by).
qt::CaptionBar* CaptionOf(QWidget* box) {
    return dynamic_cast<qt::CaptionBar*>(
        box->findChild<QWidget*>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly));
}

// The texts and push buttons below an accessible object, depth first, as a reader walks them.
void ReadTree(QAccessibleInterface* node, QStringList& read) {
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child->state().invisible) {
            continue;
        }
        if ((child->role() == QAccessible::StaticText || child->role() == QAccessible::PushButton) &&
            !child->text(QAccessible::Name).isEmpty()) {
            read << child->text(QAccessible::Name);
        }
        ReadTree(child, read);
    }
}

BoxSeen See(QWidget* modal) {
    BoxSeen seen;
    seen.opened = AwaitExposed(modal);
    seen.decorations = modal->windowHandle()->frameMargins();
    seen.box = modal->rect();
    auto* caption = CaptionOf(modal);
    if (caption == nullptr) {
        return seen;
    }
    seen.caption = caption->geometry();
    seen.captionName = caption->accessibleName();
    for (const QToolButton* button : caption->findChildren<QToolButton*>()) {
        seen.buttons << button->accessibleName();
        seen.buttonsTakeFocus = seen.buttonsTakeFocus || button->focusPolicy() != Qt::NoFocus;
    }
    for (const QWidget* child : modal->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != caption && child->isVisible()) {
            seen.contentsTop = std::min(seen.contentsTop, child->y());
            seen.contentsInside =
                seen.contentsInside && modal->rect().adjusted(1, 1, -1, -1).contains(child->geometry());
        }
    }
    const QImage image = modal->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    seen.edge = image.pixel(0, qRound(modal->height() / 2 * ratio)) & 0xFFFFFF;
    seen.dark = modal->palette().color(QPalette::Dark).rgb() & 0xFFFFFF;
    const QImage title = caption->grab().toImage();
    const QRgb fill = title.pixel(title.width() / 2, 1) & 0xFFFFFF;
    for (int y = 0; y < title.height(); ++y) {
        for (int x = qRound(caption->height() * ratio); x < title.width() / 2; ++x) {  // right of the icon
            seen.titleContrast = std::max(seen.titleContrast, Contrast(title.pixel(x, y) & 0xFFFFFF, fill));
        }
    }
    ReadTree(QAccessible::queryAccessibleInterface(modal), seen.read);
    return seen;
}

// Qt's decorations would offer a maximise button on the boxes too. A box draws its caption
// itself, as the window does, with close only: the one button a box asks an X11 manager for (and
// a Windows box has). A reader still finds the box's texts and its button, and the keyboard
// closes it as before; under a dark theme the caption takes the box's colours.
class WaylandBoxTest : public WaylandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WaylandBoxTest, TheBoxesHaveACaptionWithCloseOnlyAndReadAsBefore) {
    std::optional<DarkDesktop> dark;
    if (GetParam()) {
        dark.emplace();
    }
    Start();
    const struct {
        const char* what;
        std::function<void()> open;
        QStringList read;
    } boxes[] = {
        {"About box",
         [&] { dlg.OnSysCommand(IDM_ABOUTBOX, 0); },
         {QStringLiteral("Close"), QStringLiteral("Lunafer，1.0 版"), QStringLiteral("Pairs a dongle and keyboard"),
          QStringLiteral("确定")}},
        {"message box",
         [&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); },
         {QStringLiteral("Close"), QStringLiteral("hid Device not connected"), QStringLiteral("OK")}},
    };
    for (const auto& [what, open, read] : boxes) {
        SCOPED_TRACE(what);
        BoxSeen seen;
        ShownBox shown;
        CloseNextModal(&shown, [&] { seen = See(QApplication::activeModalWidget()); });
        open();
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.decorations, QMargins()) << "Qt drew its own decorations";
        EXPECT_EQ(seen.captionName, shown.caption);
        EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("Close")});
        EXPECT_FALSE(seen.buttonsTakeFocus);
        EXPECT_EQ(seen.caption, QRect(1, 1, seen.box.width() - 2, seen.caption.height()));
        EXPECT_GE(seen.contentsTop, seen.caption.bottom() + 1) << "contents under the caption";
        EXPECT_TRUE(seen.contentsInside);
        EXPECT_EQ(seen.edge, seen.dark) << "no edge around the box";
        EXPECT_GE(seen.titleContrast, 4.5);
        EXPECT_EQ(seen.read, read);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(WaylandTest, TheCaptionsCloseButtonClosesABox) {
    Start();
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"About box", [&] { dlg.OnSysCommand(IDM_ABOUTBOX, 0); }},
        {"message box", [&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); }},
    };
    for (const auto& [what, open] : boxes) {
        bool closed = false;
        WindowWatch::Once(WindowWatch::Kind::Modal, [&closed](QWidget* modal) {
            if (auto* caption = CaptionOf(modal); caption != nullptr && AwaitExposed(modal)) {
                QTest::mouseClick(caption->closeButton(), Qt::LeftButton);
            }
            closed = !modal->isVisible();
            if (!closed) {
                QTest::keyClick(modal, Qt::Key_Escape);  // the test goes on
            }
        });
        open();
        EXPECT_TRUE(closed) << what;
        EXPECT_TRUE(window.isVisible()) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, WaylandBoxTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace lunafer::testing
