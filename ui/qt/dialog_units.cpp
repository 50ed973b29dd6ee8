#include "ui/qt/dialog_units.h"

#include <QFontMetrics>
#include <cstdint>

namespace lunafer::qt {

BaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height) {
    return {MulDiv(x, units.charWidth, 4), MulDiv(y, units.charHeight, 8), MulDiv(width, units.charWidth, 4),
            MulDiv(height, units.charHeight, 8)};
}

}  // namespace lunafer::qt
