#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/pairing_status.h"

// What the window and lunaferctl show of an accepted status reply: a state text with its colour
// class, and the two addresses, for the dongle and for the keyboard. protocol/ takes the reply's
// bytes apart; this is what becomes of them on a screen, the same in every program.
namespace lunafer {

// The colour class of a state text, as the dialog stores it (m_nDongleState, m_nKeyboardState)
// and the colour rules read it.
enum class StateClass : std::int32_t { Default = 0, Pairing = 1, Successful = 2, Failed = 3 };

// A state code's text, and its class; none for a code the firmware does not define.
struct PairingStateView {
    std::string_view text;
    std::optional<StateClass> colourClass;
    friend bool operator==(const PairingStateView&, const PairingStateView&) = default;
};
PairingStateView MapPairingState(std::uint8_t code);

// A state text as it is shown after an accepted reply, with the class that then holds: a code
// without a class keeps the one shown before.
struct ShownState {
    std::string_view text;
    StateClass colourClass = StateClass::Default;
    friend bool operator==(const ShownState&, const ShownState&) = default;
};
// The dongle's state; a success without its qualifier reads "Default" in class 0.
ShownState DongleStateShown(std::uint8_t code, std::uint8_t qualifier, StateClass previousClass);
// The keyboard's state; it has no qualifier.
ShownState KeyboardStateShown(std::uint8_t code, StateClass previousClass);

// One side's three texts and its colour class after an accepted reply.
struct ShownParty {
    std::string_view state;  // one of the state texts (ui/texts.h)
    StateClass colourClass = StateClass::Default;
    std::string par1;
    std::string par2;
    friend bool operator==(const ShownParty&, const ShownParty&) = default;
};
struct ShownStatus {
    ShownParty dongle;
    ShownParty keyboard;
    friend bool operator==(const ShownStatus&, const ShownStatus&) = default;
};

// What the six pairing texts and two colour classes show after one accepted reply, given the
// classes shown before it. The dialog stores each class between setting the texts, in its own
// fields; a reader without a window keeps them in a PairingView.
ShownStatus StatusShown(const PairingStatus& status, StateClass dongleBefore, StateClass keyboardBefore);

// The classes shown so far, for lunaferctl: each accepted reply, in turn, through Apply.
class PairingView {
public:
    ShownStatus Apply(const PairingStatus& status);

private:
    StateClass dongle_ = StateClass::Default;
    StateClass keyboard_ = StateClass::Default;
};

}  // namespace lunafer
