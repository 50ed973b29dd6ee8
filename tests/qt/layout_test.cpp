#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>

#include "tests/qt/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/qt/device_text.h"
#include "ui/qt/dialog_units.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

using qt::BaseUnits;
using qt::DialogUnitsToPixels;

// A horizontal unit is a quarter of the character width and a vertical one an eighth of the
// height: with 7 by 15, x 25 gives 25 * 7 / 4 = 43.75, so 44, and y 46 gives 46 * 15 / 8 = 86.25,
// so 86. Width is rounded by itself, not taken from the rounded edges: 58 gives 101.5, so 102,
// while the right edge at 83 units gives 145.25, and 145 - 44 would be 101.
TEST(DialogUnits, ConvertLikeWindowsWithRounding) {
    struct Case {
        int x, y, w, h;
        QRect expected;
    };
    const BaseUnits units{7, 15};
    const Case cases[] = {
        {0, 0, 368, 245, {0, 0, 644, 459}},  // 459.375
        {25, 46, 58, 8, {44, 86, 102, 15}},  // 43.75, 86.25, 101.5 rounds up
        {1, 1, 2, 4, {2, 2, 4, 8}},          // 1.75, 1.875
        {-2, -4, 0, 0, {-4, -8, 0, 0}},      // -3.5 rounds away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogUnitsToPixels(units, c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y;
    }
}

TEST(DialogUnits, BaseUnitsComeFromTheAverageLetterWidthAndHeight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the font independent of the screen's resolution.
    font.setPixelSize(12);
    const BaseUnits units = qt::MeasureBaseUnits(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(units.charHeight, metrics.height());
    // The average of the 52 letters, within half a pixel.
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    // A width rounded to whole pixels is at most half a pixel off; the tiny extra absorbs
    // floating-point error when the average lies exactly halfway.
    EXPECT_LE(std::abs(units.charWidth - average), 0.5 + 1e-9);
}

TEST(DeviceText, KeepsEveryByte) {
    struct Case {
        std::string bytes;
        QString expected;
    };
    // The byte B0 cannot begin a UTF-8 sequence, so the third text is read as Latin-1 and its four
    // bytes stay four characters. Replacement characters would lose the original values.
    const Case cases[] = {
        {"FW1.2.1.8", QStringLiteral("FW1.2.1.8")},
        {"caf\xC3\xA9", QStringLiteral("caf\u00E9")},                   // valid UTF-8
        {"\xB0\xA1\xD7\xE9", QString::fromLatin1("\xB0\xA1\xD7\xE9")},  // not UTF-8: one char per byte
        {"\xEF\xBB\xBFX", QStringLiteral("\uFEFFX")},                   // a leading BOM is a character too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qt::DecodeDeviceText(c.bytes), c.expected) << c.bytes;
    }
}

class LayoutTest : public WindowTest {};

TEST_F(LayoutTest, ControlsSitWhereTheTemplateSaysInTheDialogFont) {
    Start();
    // Measured rather than fixed, so the expected positions fit whatever font the machine
    // supplies.
    const BaseUnits units = qt::MeasureBaseUnits(window.font());
    for (const ControlTemplate& control : MainDialogTemplate().controls) {
        // Controls with this id cannot be told apart by it, so they have no widget to look up.
        if (control.id == -1) {
            continue;
        }
        EXPECT_EQ(Widget(control.id)->geometry(),
                  DialogUnitsToPixels(units, control.x, control.y, control.width, control.height))
            << control.name;
    }
    // Only the size is compared, as the desktop decides where the window stands. Equal minimum and
    // maximum sizes are what fix it.
    const QSize client = DialogUnitsToPixels(units, 0, 0, 368, 245).size();
    EXPECT_EQ(window.size(), client);
    EXPECT_EQ(window.minimumSize(), client);  // no longer resizable once initialised
    EXPECT_EQ(window.maximumSize(), client);
}

TEST_F(LayoutTest, FixedLabelsShowAllOfTheirText) {
    Start();
    for (QObject* child : window.children()) {
        auto* label = dynamic_cast<qt::StaticText*>(child);
        // A static text without an object name is one of the fixed labels; those looked up by id
        // are left out. The row of dashes is exempt, so it may be cut off at its width.
        if (label != nullptr && label->objectName().isEmpty() && !label->text().startsWith(u'-')) {
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
    }
}

TEST_F(LayoutTest, WindowHasCaptionCloseBoxAndNoMinimiseOrMaximise) {
    Start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orbek-dongle-Pairing tool-V1.0.0.4"));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The icon is handed over once the window has painted.
    EXPECT_TRUE(AwaitSignalUntil(&window, &QWidget::windowIconChanged, [&] { return !window.windowIcon().isNull(); }));
}

TEST_F(LayoutTest, TheWindowIconIsDrawnAtEverySizeItShipsIn) {
    Start();
    ASSERT_TRUE(AwaitSignalUntil(&window, &QWidget::windowIconChanged, [&] { return !window.windowIcon().isNull(); }));
    const QIcon icon = window.windowIcon();
    const QList<QSize> expected = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const QSize& size : expected) {
        const QImage image = icon.pixmap(size, 1.0).toImage();  // the shipped image, at any scale factor
        EXPECT_EQ(image.size(), size) << size.width();
        EXPECT_GT(image.pixelColor(size.width() / 2, size.height() / 2).alpha(), 0) << size.width();
    }
}

TEST_F(LayoutTest, StartsWithTemplateAndRunTimeTexts) {
    Start();  // no dongle
    const std::pair<int, const char*> texts[] = {
        {IDC_CONN_STATUS, "Disconnected"}, {IDC_INFO_LINE1, "Default"},    {IDC_INFO_LINE2, "Default"},
        {IDC_DONGLE_STATE, "Default"},     {IDC_DONGLE_PAR1, "Default"},   {IDC_DONGLE_PAR2, "Default"},
        {IDC_KEYBOARD_STATE, "Default"},   {IDC_KEYBOARD_PAR1, "Default"}, {IDC_KEYBOARD_PAR2, "Default"},
    };
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(Text(id), QString::fromUtf8(text)) << id;
    }
    QStringList labels;
    for (QObject* child : window.children()) {
        if (auto* label = dynamic_cast<qt::StaticText*>(child); label != nullptr && label->objectName().isEmpty()) {
            labels << label->text();
        }
    }
    // In the order a reader takes them from the screen (ReadingOrder).
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Connection status："), QStringLiteral("dongle ："),
                           QStringLiteral("PAR_1："), QStringLiteral("PAR_2："), QString(94, u'-'),
                           QStringLiteral("keyboard ："), QStringLiteral("PAR_1："), QStringLiteral("PAR_2：")}));
    EXPECT_EQ(qobject_cast<QPushButton*>(Widget(IDC_ENTER_PAIRING))->text(), QStringLiteral("Enter pairing mode"));
    EXPECT_EQ(qobject_cast<QPushButton*>(Widget(IDC_CHANGE_PAIR_ADDR))->text(),
              QStringLiteral("Change pairing address"));
}

// A child of a hidden window also reports itself as not visible. The two buttons that must be
// visible prove the window is shown, which gives the first check its meaning.
TEST_F(LayoutTest, GetHidInfoButtonIsHiddenAndTheOthersShow) {
    Start();
    EXPECT_FALSE(Widget(IDC_GET_HID_INFO)->isVisible());
    EXPECT_TRUE(Widget(IDC_ENTER_PAIRING)->isVisible());
    EXPECT_TRUE(Widget(IDC_CHANGE_PAIR_ADDR)->isVisible());
}

TEST_F(LayoutTest, StatusLineUsesANinePointChineseFaceAndTheRestTheDialogFont) {
    Start();
    // QFontInfo describes the font actually found, not the one asked for, so a substitute that has
    // no Chinese characters or a different size fails here.
    const QFontInfo status(Widget(IDC_CONN_STATUS)->font());
    EXPECT_DOUBLE_EQ(status.pointSizeF(), 9.0);
    EXPECT_TRUE(QFontDatabase::writingSystems(status.family()).contains(QFontDatabase::SimplifiedChinese))
        << status.family().toStdString();
    EXPECT_EQ(status.weight(), QFont::Normal);
    // The requested fonts are compared here, to show that this line has no font of its own.
    EXPECT_EQ(Widget(IDC_INFO_LINE1)->font(), window.font());
    EXPECT_EQ(QFontInfo(window.font()).pointSize(), 9);
}

TEST_F(LayoutTest, DeviceTextReachesTheLineByteForByte) {
    // The second text ends in two bytes that are not valid UTF-8, so its five bytes must appear as
    // five characters, the last two being U+00B0 and U+00A1.
    hid.AddDongle({.infoText1 = std::string(sim::CURRENT_FIRMWARE_INFO_TEXT1), .infoText2 = "SN \xB0\xA1"});
    Start();
    EXPECT_EQ(Text(IDC_INFO_LINE1), QString::fromUtf8(sim::CURRENT_FIRMWARE_INFO_TEXT1.data()));
    EXPECT_EQ(Text(IDC_INFO_LINE2), QString::fromLatin1("SN \xB0\xA1"));
}

}  // namespace
}  // namespace lunafer::testing
