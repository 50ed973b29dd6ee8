#include "ui/qt/dialog_units.h"

#include <QFontMetrics>

namespace lunafer::qt {

BaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {BaseUnitsFromLetters(letters, metrics.height())};
}

QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height) {
    const PixelRect rect = lunafer::DialogUnitsToPixels(units, x, y, width, height);
    return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace lunafer::qt
