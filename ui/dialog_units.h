#pragma once

namespace lunafer {

// A dialog font's base units as Windows measures them: the average width of the 52 Latin letters
// and the character height, in pixels.
struct DialogBaseUnits {
    int charWidth = 0;
    int charHeight = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Base units from the measured width of "A".."Z" "a".."z" in one run and the font's height.
DialogBaseUnits BaseUnitsFromLetters(int lettersWidth, int height);

// Windows' MulDiv: a * b / c rounded to nearest, halves away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

// Dialog units to pixels: x by charWidth / 4, y by charHeight / 8.
PixelRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

}  // namespace lunafer
