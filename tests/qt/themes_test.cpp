#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "tests/qt/dark_palette.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/contrast_ratio.h"
#include "ui/dialog_template.h"
#include "ui/qt/about_box.h"
#include "ui/qt/dialog_units.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {
namespace {

// The window made under a dark desktop theme, on a virtual dongle; text drawn without
// antialiasing where the font allows, so that most glyph pixels carry the text's own colour.
class DarkThemeTest : private DarkDesktop, public WindowTest {
protected:
    // How often each colour other than the window's background is in each text control.
    std::map<int, std::map<QRgb, int>> TextPixels(const QImage& image, QRgb background) {
        std::map<int, std::map<QRgb, int>> texts;
        const qreal ratio = image.devicePixelRatio();  // 2 at a scale factor of 2
        for (int id : {IDC_CONN_STATUS, IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_DONGLE_STATE, IDC_DONGLE_PAR1,
                       IDC_DONGLE_PAR2, IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2}) {
            const QRect logical = window.ControlWidget(id)->geometry();
            const QRect r(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                          logical.size() * ratio);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                    if (pixel != background) {
                        ++texts[id][pixel];
                    }
                }
            }
        }
        return texts;
    }
};

// The document's colours were chosen for a light face; under a dark theme the window keeps it.
TEST_F(DarkThemeTest, TheTextsKeepTheirContrastAgainstTheWindow) {
    const auto dongle = hid.AddDongle();
    ASSERT_NO_FATAL_FAILURE(Start());
    PairingStatus status = hid.dongle(dongle).status();
    status.dongleState = 1;    // pairing: olive
    status.keyboardState = 3;  // successful: green
    status.dongleQualifier = 1;
    hid.dongle(dongle).SetStatus(status);
    Tick();

    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(1, 1) & 0xFFFFFF;
    EXPECT_EQ(background, Rgb(0xF0, 0xF0, 0xF0));
    // A text's colour is its most frequent pixel (the others are antialiased edges).
    const QRgb green = Rgb(0, 200, 0);
    const auto texts = TextPixels(image, background);
    ASSERT_EQ(texts.size(), 9u);
    for (const auto& [id, colours] : texts) {
        const QRgb text = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        // The document's green has 2:1 on the light face it was chosen for, as on Windows.
        const double least = text == green ? 1.98 : 3.0;
        EXPECT_GE(Contrast(text, background), least) << id << " " << std::hex << text;
    }
    // The About box keeps the light face too; the rest of the desktop keeps its own.
    QRgb aboutBackground = 0;
    CloseNextModal(
        nullptr, [&] { aboutBackground = QApplication::activeModalWidget()->grab().toImage().pixel(1, 1) & 0xFFFFFF; });
    dlg.OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_EQ(aboutBackground, Rgb(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30));
}

// At any scale factor (this binary runs again with QT_SCALE_FACTOR=2) no text is cut.
class TextsFitTest : public WindowTest {};

TEST_F(TextsFitTest, EveryTextAndButtonFitsItsControl) {
    hid.AddDongle();
    Start();
    Tick();
    for (QObject* child : window.children()) {
        if (auto* text = dynamic_cast<qt::StaticText*>(child); text != nullptr && !text->text().startsWith(u'-')) {
            EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width())
                << text->text().toStdString();
            EXPECT_LE(QFontMetrics(text->font()).height(), text->height() + 3) << text->text().toStdString();
        }
        if (auto* button = qobject_cast<QPushButton*>(child); button != nullptr && button->isVisible()) {
            EXPECT_LT(QFontMetrics(button->font()).horizontalAdvance(button->text()), button->width() - 8)
                << button->text().toStdString();
        }
    }
    const int scale = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
    EXPECT_EQ(window.grab().toImage().size(), window.size() * scale);  // twice as large at a factor of 2
}

// The About box's second line is a text of ours: it fits its 114 x 8 control in the dialog font.
TEST_F(TextsFitTest, TheAboutBoxsSecondLineFitsItsControl) {
    qt::AboutBox box(&window);
    QStringList lines;
    for (QObject* child : box.children()) {
        if (auto* text = dynamic_cast<qt::StaticText*>(child)) {
            lines << text->text();
            EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width())
                << text->text().toStdString();
        }
    }
    ASSERT_EQ(lines.size(), 2);
    const qt::BaseUnits units = qt::MeasureBaseUnits(box.font());
    EXPECT_EQ(qt::DialogUnitsToPixels(units, 42, 26, 114, 8).width(),
              box.findChildren<qt::StaticText*>().at(1)->width());
}

}  // namespace
}  // namespace lunafer::testing
