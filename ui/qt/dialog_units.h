#pragma once

#include <QFont>
#include <QRect>

#include "ui/dialog_units.h"

namespace lunafer::qt {

// A Qt font's dialog base units; the arithmetic is the portable one in ui/dialog_units.h.
struct BaseUnits : DialogBaseUnits {};

BaseUnits MeasureBaseUnits(const QFont& font);

// Dialog units to pixels: x by charWidth / 4, y by charHeight / 8.
QRect DialogUnitsToPixels(const BaseUnits& units, int x, int y, int width, int height);

}  // namespace lunafer::qt
