#pragma once

#include <QFont>

#include "ui/window_host.h"

namespace lunafer::qt {

// The dialog templates' 9-point "MS Shell Dlg", or the nearest installed sans face.
QFont DialogFont();

// A point font of the dialog's logic; a face that is not installed falls back to an installed
// CJK-capable sans face, so Chinese texts still show.
QFont MakePointFont(const PointFont& font);

}  // namespace lunafer::qt
