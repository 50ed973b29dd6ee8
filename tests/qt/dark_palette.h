#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>

#include "tests/support/contrast_ratio.h"

namespace lunafer::testing {

// A dark desktop theme's colours, as Qt's platform themes give them to the application.
inline QPalette DarkPalette() {
    const QColor text(0xE0, 0xE0, 0xE0);
    return QPalette(text, QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20),
                    QColor(0x30, 0x30, 0x30), text, QColor(Qt::white), QColor(0x2A, 0x2A, 0x2A),
                    QColor(0x30, 0x30, 0x30));
}

// WCAG's relative luminance and contrast ratio of a pixel's colour.
inline double Luminance(QRgb colour) {
    return RelativeLuminance(qRed(colour), qGreen(colour), qBlue(colour));
}

inline double Contrast(QRgb a, QRgb b) {
    return ContrastOfLuminances(Luminance(a), Luminance(b));
}

// A dark desktop theme as Qt's platform themes give it: the application's palette and style.
class DarkDesktop {
public:
    DarkDesktop() : palette_(QApplication::palette()), style_(QApplication::style()->name()) {
        QApplication::setPalette(DarkPalette());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    ~DarkDesktop() {
        QApplication::setStyle(style_);
        QApplication::setPalette(palette_);
    }

private:
    QPalette palette_;
    QString style_;
};

}  // namespace lunafer::testing
