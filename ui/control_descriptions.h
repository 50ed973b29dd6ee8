#pragma once

#include <string_view>

namespace lunafer {

// What a screen reader says a text control of the main window is, beside its caption ("PAR_1："
// alone stands on two rows); empty for labels and buttons.
std::string_view ControlDescription(int controlId);

}  // namespace lunafer
