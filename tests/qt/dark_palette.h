#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace lunafer::testing {

// A dark desktop theme's colours, as Qt's platform themes give them to the application.
inline QPalette DarkPalette() {
    const QColor text(0xE0, 0xE0, 0xE0);
    return QPalette(text, QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20),
                    QColor(0x30, 0x30, 0x30), text, QColor(Qt::white), QColor(0x2A, 0x2A, 0x2A),
                    QColor(0x30, 0x30, 0x30));
}

// WCAG's relative luminance and contrast ratio.
inline double Luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

inline double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
