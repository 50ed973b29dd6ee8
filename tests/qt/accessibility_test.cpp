#include <QAccessible>
#include <QPushButton>

#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// One object of the accessible tree as a screen reader reads it.
struct Node {
    QAccessible::Role role;
    QString name;
    // This is the key for Find: the name of a text follows what it shows, while the description
    // stays the same.
    QString description;
    QString labelledBy;  // the name of the caption beside it, if any
};

// Only the first label relation is read. A text without a caption gives an empty string, which the
// rows with an empty caption in the pairing test expect.
QString LabelOf(QAccessibleInterface* node) {
    const auto labels = node->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// The visible children of a window's accessible object, in the tree's order.
std::vector<Node> VisibleChildren(QWidget* window) {
    // Qt's accessibility cache owns the interfaces, so nothing here deletes them.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    std::vector<Node> nodes;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // A hidden control still has a place in the tree and is only flagged invisible, so it has
        // to be filtered out here.
        if (!child->state().invisible) {
            nodes.push_back(
                {child->role(), child->text(QAccessible::Name), child->text(QAccessible::Description), LabelOf(child)});
        }
    }
    return nodes;
}

// Returns the first match, or null if there is none. The pointer refers into the caller's vector
// and is valid only while that vector lives unchanged. Captions have an empty description, so this
// cannot tell them apart.
const Node* Find(const std::vector<Node>& nodes, const QString& description) {
    for (const Node& node : nodes) {
        if (node.description == description) {
            return &node;
        }
    }
    return nullptr;
}

// The window of `lunafer --simulate`, read through Qt's accessibility interface during a pairing.
class AccessibilityTest : public SimulatedWindowTest {};

TEST_F(AccessibilityTest, EveryTextIsAStaticTextWithItsCaptionAndFollowsThePairing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QTest::mouseClick(window.ControlWidget(IDC_ENTER_PAIRING), Qt::LeftButton);
    ASSERT_TRUE(TickUntil(QStringLiteral("Pairing...")));

    const QString addresses[] = {Text(IDC_DONGLE_PAR1), Text(IDC_DONGLE_PAR2), Text(IDC_KEYBOARD_PAR1),
                                 Text(IDC_KEYBOARD_PAR2)};
    const std::vector<Node> pairing = VisibleChildren(&window);
    struct Expected {
        const char* description;
        QString name;
        const char* caption;
    };
    // Each named with its party, as the page names and announces them (SpokenText).
    const Expected expected[] = {
        {"connection status", QStringLiteral("Connection status: Connected"), "Connection status："},
        {"dongle identification, first line", "dongle identification, first line: " + Text(IDC_INFO_LINE1), ""},
        {"dongle identification, second line", "dongle identification, second line: " + Text(IDC_INFO_LINE2), ""},
        {"dongle state", QStringLiteral("dongle: Pairing..."), "dongle ："},
        {"dongle PAR_1", "dongle PAR_1: " + addresses[0], "PAR_1："},
        {"dongle PAR_2", "dongle PAR_2: " + addresses[1], "PAR_2："},
        {"keyboard state", QStringLiteral("keyboard: Pairing..."), "keyboard ："},
        {"keyboard PAR_1", "keyboard PAR_1: " + addresses[2], "PAR_1："},
        {"keyboard PAR_2", "keyboard PAR_2: " + addresses[3], "PAR_2："},
    };
    for (const Expected& e : expected) {
        const Node* node = Find(pairing, QString::fromUtf8(e.description));
        ASSERT_NE(node, nullptr) << e.description;
        EXPECT_EQ(node->role, QAccessible::StaticText) << e.description;
        EXPECT_EQ(node->name, e.name) << e.description;
        EXPECT_NE(node->name, QStringLiteral("Default")) << e.description;
        EXPECT_EQ(node->labelledBy, QString::fromUtf8(e.caption)) << e.description;
    }

    // The tree reads as the screen does, row by row from the top: each caption before its text, a
    // row's button after them, the separator between the blocks (and no name of its own); the
    // captions are static texts too, the buttons keep their names, the hidden button is not read.
    QStringList read;
    for (const Node& node : pairing) {
        if (node.role == QAccessible::Separator) {
            EXPECT_TRUE(node.name.isEmpty());
            read << QStringLiteral("(separator)");
        } else if (node.role == QAccessible::StaticText && !node.description.isEmpty()) {
            read << node.description;
        } else {
            read << node.name;
        }
    }
    EXPECT_EQ(read, (QStringList{
                        QStringLiteral("Connection status："),
                        QStringLiteral("connection status"),
                        QStringLiteral("dongle identification, first line"),
                        QStringLiteral("dongle identification, second line"),
                        QStringLiteral("dongle ："),
                        QStringLiteral("dongle state"),
                        QStringLiteral("Enter pairing mode"),
                        QStringLiteral("PAR_1："),
                        QStringLiteral("dongle PAR_1"),
                        QStringLiteral("PAR_2："),
                        QStringLiteral("dongle PAR_2"),
                        QStringLiteral("(separator)"),
                        QStringLiteral("keyboard ："),
                        QStringLiteral("keyboard state"),
                        QStringLiteral("Change pairing address"),
                        QStringLiteral("PAR_1："),
                        QStringLiteral("keyboard PAR_1"),
                        QStringLiteral("PAR_2："),
                        QStringLiteral("keyboard PAR_2"),
                    }));

    // The tree follows the texts: the end of the pairing is read as it is shown.
    ASSERT_TRUE(TickUntil(QStringLiteral("Pairing  Successful !")));
    const std::vector<Node> paired = VisibleChildren(&window);
    EXPECT_EQ(Find(paired, QStringLiteral("dongle state"))->name, QStringLiteral("dongle: Pairing  Successful !"));
    EXPECT_EQ(Find(paired, QStringLiteral("keyboard state"))->name, QStringLiteral("keyboard: Pairing  Successful !"));
}

// Follows the relation both ways: from the state text to its caption, then from the caption to
// what it labels. Comparing the widget itself proves the match, since another text could show the
// same words.
TEST_F(AccessibilityTest, ACaptionIsTheLabelOfItsText) {
    ASSERT_TRUE(window.Start());
    QAccessibleInterface* state = QAccessible::queryAccessibleInterface(window.ControlWidget(IDC_DONGLE_STATE));
    const auto labels = state->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    const auto labelFor = labels.first().first->relations(QAccessible::Labelled);
    ASSERT_EQ(labelFor.size(), 1);
    EXPECT_EQ(labelFor.first().first->object(), window.ControlWidget(IDC_DONGLE_STATE));
}

TEST_F(AccessibilityTest, TheAboutBoxReadsAsADialogWithItsTextsAndOk) {
    ASSERT_TRUE(window.Start());
    window.show();
    // Keeps this value if no box opens, so the role check below then fails.
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    std::vector<Node> children;
    // Must be set up before the command: the box runs its own event loop, and OnSysCommand returns
    // only after it has closed. Everything needed is copied out while the box is still open.
    CloseNextModal(nullptr, [&] {
        QWidget* box = QApplication::activeModalWidget();
        QAccessibleInterface* about = QAccessible::queryAccessibleInterface(box);
        role = about->role();
        title = about->text(QAccessible::Name);
        children = VisibleChildren(box);
    });
    dlg.OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(title, QStringLiteral("关于 Lunafer"));
    QStringList texts;
    QString ok;
    for (const Node& node : children) {
        if (node.role == QAccessible::StaticText && !node.name.isEmpty()) {
            texts << node.name;
        } else if (node.role == QAccessible::PushButton) {
            ok = node.name;
        }
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Lunafer，1.0 版"), QStringLiteral("Pairs a dongle and keyboard")}));
    EXPECT_EQ(ok, QStringLiteral("确定"));
}

}  // namespace
}  // namespace lunafer::testing
