#pragma once

#include <QFont>
#include <QRect>

namespace lunafer::qt {

// A dialog font's base units as Windows measures them: the average width of the 52 Latin letters
// (rounded) and the character height.
struct BaseUnits {
    int charWidth = 0;
    int charHeight = 0;
};

BaseUnits MeasureBaseUnits(const QFont& font);

// Windows' MulDiv: a * b / c rounded to nearest, halves away from zero.
int MulDiv(int a, int b, int c);

// Dialog units to pixels: x by charWidth / 4, y by charHeight / 8.
QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height);

}  // namespace lunafer::qt
