#include "ui/dialog_units.h"

#include <cstdint>

namespace lunafer {

DialogBaseUnits BaseUnitsFromLetters(int lettersWidth, int height) {
    return {(lettersWidth / 26 + 1) / 2, height};
}

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

PixelRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
    return {MulDiv(x, units.charWidth, 4), MulDiv(y, units.charHeight, 8), MulDiv(width, units.charWidth, 4),
            MulDiv(height, units.charHeight, 8)};
}

}  // namespace lunafer
