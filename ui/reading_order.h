#pragma once

#include <cstddef>
#include <vector>

#include "ui/dialog_template.h"

namespace lunafer {

// The controls of a dialog in the order a reader takes them from the screen: rows from the top,
// each from the left. A row starts with the topmost control not yet read (the leftmost of those
// at the same height) and takes every other such control whose top edge lies less than one line
// of text (8 dialog units) below it. Gives indices into the template's controls.
std::vector<std::size_t> ReadingOrder(const DialogTemplate& dialog);

}  // namespace lunafer
