#pragma once

#include <QColor>
#include <QPalette>

namespace lunafer::testing {

// A dark desktop theme's colours, as Qt's platform themes give them to the application.
inline QPalette DarkPalette() {
    const QColor text(0xE0, 0xE0, 0xE0);
    return QPalette(text, QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20),
                    QColor(0x30, 0x30, 0x30), text, QColor(Qt::white), QColor(0x2A, 0x2A, 0x2A),
                    QColor(0x30, 0x30, 0x30));
}

}  // namespace lunafer::testing
