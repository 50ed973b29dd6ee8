#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// Once a popup menu is open, records its entries' texts and closes it.
void CloseNextPopup(QStringList* entries) {
    WindowWatch::Once(WindowWatch::Kind::Popup, [entries](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            *entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        menu->close();
    });
}

class KeyboardTest : public WindowTest {
protected:
    void StartFocused() {
        Start();
        window.activateWindow();
        ASSERT_TRUE(
            AwaitSignalUntil(qApp, &QApplication::focusChanged, [] { return QApplication::focusWidget() != nullptr; }));
    }
};

TEST_F(KeyboardTest, TabMovesThroughTheVisibleButtonsInTheTemplatesOrder) {
    StartFocused();
    EXPECT_EQ(QApplication::focusWidget(), Widget(IDC_ENTER_PAIRING));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Widget(IDC_CHANGE_PAIR_ADDR));
    // With two visible buttons the order wraps: the second Tab returns to the first button, and
    // Backtab from there reaches the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Widget(IDC_ENTER_PAIRING));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Widget(IDC_CHANGE_PAIR_ADDR));
}

// Without a dongle each button answers with its message box: proof that the key pressed it.
TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButton) {
    StartFocused();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (int button : {IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR}) {
            Widget(button)->setFocus();
            // A new record for each press, so that the text of an earlier box cannot pass for this
            // one.
            ShownBox shown;
            CloseNextModal(&shown);
            QTest::keyClick(Widget(button), key);
            EXPECT_EQ(shown.text, QStringLiteral("hid Device not connected")) << key << " on " << button;
        }
    }
}

TEST_F(KeyboardTest, MenuKeyAndShiftF10OpenTheContextMenuWithAccelerators) {
    SimulatedMachine machine;
    // Added actions come before the separator and the About entry, in the order they were added.
    window.AddContextAction(machine.simulation.unplugAction());
    window.AddContextAction(machine.simulation.plugAction());
    StartFocused();
    const QStringList expected{QStringLiteral("&Unplug the virtual dongle"),
                               QStringLiteral("&Plug in the virtual dongle"), QStringLiteral("-"),
                               QStringLiteral("关于 Lunafer(&A)...")};
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{Qt::Key_Menu, Qt::NoModifier}, Case{Qt::Key_F10, Qt::ShiftModifier}}) {
        QStringList entries;
        CloseNextPopup(&entries);
        // To the focused button, which leaves the key to its window.
        Widget(IDC_ENTER_PAIRING)->setFocus();
        QTest::keyClick(Widget(IDC_ENTER_PAIRING), c.key, c.modifiers);
        EXPECT_EQ(entries, expected) << c.key;
    }
    // Each entry has its own accelerator.
    QSet<QChar> accelerators;
    // Lower case makes letters that differ only in case count as a clash. Here the entries give u,
    // p and a, and the separator has no ampersand, so the set holds three.
    for (const QString& entry : expected) {
        const qsizetype amp = entry.indexOf(u'&');
        if (amp >= 0) {
            accelerators.insert(entry.at(amp + 1).toLower());
        }
    }
    EXPECT_EQ(accelerators.size(), 3);
}

TEST_F(KeyboardTest, EscapeClosesTheWindow) {
    StartFocused();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace lunafer::testing
