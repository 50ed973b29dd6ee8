#pragma once

#include "ui/dialog_template.h"

namespace lunafer {

// The fixed label that names a text control, as a reader of the window pairs them: a label
// (id -1) on the control's row (their vertical extents overlap) that ends left of the control,
// the nearest one. Null for a control with no such label, and for labels and buttons.
const ControlTemplate* CaptionOf(const DialogTemplate& dialog, const ControlTemplate& control);

}  // namespace lunafer
