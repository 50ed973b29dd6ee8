#pragma once

#include <string>
#include <string_view>

namespace lunafer {

// What a screen reader says a text control of the main window is, beside its caption ("PAR_1："
// alone stands on two rows); empty for labels and buttons.
std::string_view ControlDescription(int controlId);

// The name a text control is read by when it stands alone: its caption with the party it belongs
// to ("dongle PAR_1", "keyboard" for the keyboard's state beside "keyboard ："), or what it is
// where it has no caption ("dongle identification, first line"); empty for labels and buttons.
std::string_view ControlName(int controlId);

// What a reader says of a text control showing `text`, in every window: its name, a colon and the
// text ("dongle: Pairing..."); the text alone for a control without a name.
std::string SpokenText(int controlId, std::string_view text);

}  // namespace lunafer
