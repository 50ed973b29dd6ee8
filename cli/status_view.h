#pragma once

#include <string>
#include <string_view>

#include "protocol/pairing_status.h"

namespace lunafer::cli {

struct PartyView {
    std::string_view state;  // one of the window's state texts
    int colourClass = STATE_CLASS_DEFAULT;
    std::string par1;
    std::string par2;
    friend bool operator==(const PartyView&, const PartyView&) = default;
};

// What the window's six pairing texts and two colour classes show after one accepted reply.
struct StatusView {
    PartyView dongle;
    PartyView keyboard;
    friend bool operator==(const StatusView&, const StatusView&) = default;
};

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
