#pragma once

#include <QPalette>

namespace lunafer::qt {

// The light dialog colours the window's text colours were chosen for (the classic Windows dialog:
// a light grey face, black text). The main window and the About box keep them under any desktop
// theme, so their coloured texts keep their contrast; nothing else of the desktop changes.
QPalette LightDialogPalette();

}  // namespace lunafer::qt
