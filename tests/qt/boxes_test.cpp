#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

class BoxesTest : public WindowTest {
protected:
    // The caller supplies the menu, so that actions owned by it stay alive while the test uses
    // them.
    QList<QAction*> ContextMenu(QMenu& menu) {
        window.PopulateContextMenu(menu);
        return menu.actions();
    }
};

TEST_F(BoxesTest, ContextMenuEndsWithSeparatorAndAboutEntry) {
    Start();
    QMenu menu;
    const QList<QAction*> actions = ContextMenu(menu);
    // Fatal, because with fewer than two entries the index below would be negative.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.back()->text(), QStringLiteral("关于 Lunafer(&A)..."));
}

TEST_F(BoxesTest, AboutBoxShowsItsTemplateAndLeavesTheWindowAsItWas) {
    Start();
    QMenu menu;
    QAction* about = ContextMenu(menu).back();
    QStringList texts;
    QString button;
    bool hasIcon = false;
    ShownBox shown;
    CloseNextModal(&shown, [&] {
        QWidget* box = QApplication::activeModalWidget();
        for (QWidget* child : box->findChildren<QWidget*>()) {
            if (auto* text = dynamic_cast<qt::StaticText*>(child)) {
                texts << text->text();
            }
        }
        button = box->findChild<QPushButton*>()->text();
        hasIcon = !box->findChild<QLabel*>()->pixmap().isNull();
    });
    about->trigger();
    EXPECT_EQ(shown.caption, QStringLiteral("关于 Lunafer"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Lunafer，1.0 版"), QStringLiteral("Pairs a dongle and keyboard")}));
    EXPECT_EQ(button, QStringLiteral("确定"));
    EXPECT_TRUE(hasIcon);
    // No dongle was added, so this is the status from before the box opened.
    EXPECT_EQ(Text(IDC_CONN_STATUS), QStringLiteral("Disconnected"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(BoxesTest, AboutBoxClosesWithItsButton) {
    Start();
    bool closed = false;
    WindowWatch::Once(WindowWatch::Kind::Modal, [&](QWidget* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        closed = QApplication::activeModalWidget() == nullptr;
    });
    dlg.OnSysCommand(0x0013, 0);  // any id 0x0010..0x001F is the About command
    EXPECT_TRUE(closed);
}

TEST_F(BoxesTest, MessageBoxesCarryTheirTextCaptionAndIcon) {
    Start();  // no dongle
    struct Case {
        std::function<void()> action;
        QString caption, text;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); }, QStringLiteral("TIP"),
         QStringLiteral("hid Device not connected"), QMessageBox::Warning},
        {[&] {
             // Nothing switches this failure off again, so a case added after this one would run
             // with it.
             hid.SetListingFails(true);
             events.Send(DeviceChange::Arrival);
         },
         QStringLiteral("提示"), QStringLiteral("获取设备信息错误!"), QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        ShownBox shown;
        CloseNextModal(&shown);
        c.action();
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.icon, c.icon);
    }
}

// A box's text is plain text, whatever it holds.
TEST_F(BoxesTest, AMessageBoxShowsItsTextAsPlainText) {
    Start();
    for (const char* text : {"<b>bold</b>", "<h1>Heading</h1> and more", "a <u>x</u> path"}) {
        ShownBox shown;
        CloseNextModal(&shown);
        window.ShowMessageBox(text, "TIP", MessageIcon::Warning);
        EXPECT_EQ(shown.text.toStdString(), text);
        EXPECT_EQ(shown.read.toStdString(), text);
    }
}

TEST_F(BoxesTest, FailedWatchShowsTheHotplugMessageTwiceAndStartGoesOn) {
    events.watchSucceeds = false;
    hid.AddDongle();
    std::vector<ShownBox> shown(2);
    CloseNextModal(&shown[0], [&] { CloseNextModal(&shown[1]); });
    window.Attach(&dlg);
    window.Start();
    EXPECT_EQ(shown[0].text, QStringLiteral("Failed to register the hotplug event monitor!"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("TIP"));
    EXPECT_EQ(shown[1].icon, QMessageBox::Critical);
    EXPECT_EQ(Text(IDC_CONN_STATUS), QStringLiteral("Connected"));
}

TEST_F(BoxesTest, TimersAndDeviceEventsReachTheDialogWhileABoxIsOpen) {
    const auto dongle = hid.AddDongle();
    Start();
    const std::size_t writesBefore = hid.writes(dongle).count();
    bool tickedWhileOpen = false;
    bool removedWhileOpen = false;
    CloseNextModal(nullptr, [&] {
        // The window's own poll timer fires inside the box's event loop.
        tickedWhileOpen = AwaitTextSets(IDC_DONGLE_STATE, 1) && hid.writes(dongle).count() > writesBefore;
        hid.Unplug(dongle);
        events.Send(DeviceChange::Removal);
        removedWhileOpen = Text(IDC_CONN_STATUS) == QStringLiteral("Disconnected");
    });
    dlg.OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_TRUE(tickedWhileOpen);
    EXPECT_TRUE(removedWhileOpen);
}

}  // namespace
}  // namespace lunafer::testing
