#pragma once

#include <string_view>

#include "protocol/pairing_status.h"

namespace lunafer::cli {

// What the window's six pairing texts and two colour classes show after one accepted reply.
using PartyView = ShownParty;
using StatusView = ShownStatus;

// Turns accepted status replies into what the window shows, by its rules: an unknown state code
// keeps the previous colour class, and a dongle success without its qualifier reads "Default".
class StatusTracker {
public:
    StatusView Apply(const PairingStatus& status);

private:
    int dongleClass_ = STATE_CLASS_DEFAULT;
    int keyboardClass_ = STATE_CLASS_DEFAULT;
};

// "default", "pairing", "successful" or "failed".
std::string_view ColourClassName(int colourClass);

}  // namespace lunafer::cli
