/*
 * Builds a palette from fixed colours instead of the desktop's: the constructor fills the basic
 * roles for every colour group, then single roles are refined.
 */
#include "ui/qt/light_palette.h"

namespace lunafer::qt {

QPalette LightDialogPalette() {
    const QColor face(0xF0, 0xF0, 0xF0);
    const QColor text(Qt::black);
    // `face` serves as both button and window colour, and `text` as both window text and text.
    QPalette palette(text, face, /*light=*/QColor(Qt::white), /*dark=*/QColor(0xA0, 0xA0, 0xA0),
                     /*mid=*/QColor(0xC0, 0xC0, 0xC0), text, /*brightText=*/QColor(Qt::white),
                     /*base=*/QColor(Qt::white), face);
    palette.setColor(QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3));
    palette.setColor(QPalette::Shadow, QColor(0x69, 0x69, 0x69));
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Link, QColor(0x00, 0x66, 0xCC));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x6D, 0x6D, 0x6D));
    // Must follow the constructor, which gives disabled text the same black as enabled text; only
    // the Disabled group turns grey here.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0x6D, 0x6D, 0x6D));
    }
    return palette;
}

}  // namespace lunafer::qt
