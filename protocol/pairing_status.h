#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/hid_report.h"

namespace lunafer {

// Five address bytes in printing order (highest report position first).
using PairAddress = std::array<std::uint8_t, 5>;

struct PairingStatus {
    PairAddress donglePar1{};
    PairAddress donglePar2{};
    std::uint8_t dongleState = 0;
    PairAddress keyboardPar1{};
    PairAddress keyboardPar2{};
    std::uint8_t keyboardState = 0;
    std::uint8_t dongleQualifier = 0;
    friend bool operator==(const PairingStatus&, const PairingStatus&) = default;
};

// Byte positions of the pairing-status reply; each address is stored lowest position first.
namespace status_layout {
inline constexpr std::size_t DONGLE_QUALIFIER = 41;
inline constexpr std::size_t KEYBOARD_STATE = 42;
inline constexpr std::size_t KEYBOARD_PAR2 = 43;
inline constexpr std::size_t KEYBOARD_PAR1 = 48;
inline constexpr std::size_t DONGLE_STATE = 53;
inline constexpr std::size_t DONGLE_PAR2 = 54;
inline constexpr std::size_t DONGLE_PAR1 = 59;
}  // namespace status_layout

// Accepts only a full 64-byte delivery whose byte 1 is the status command.
std::optional<PairingStatus> ParsePairingStatus(const HidReport& reply, int count);

// "12-34-AB-05-00": 14 characters, upper-case hex.
std::string FormatPairAddress(const PairAddress& address);

inline constexpr std::string_view TEXT_DEFAULT = "Default";
inline constexpr std::string_view TEXT_PAIRING = "Pairing...";
inline constexpr std::string_view TEXT_PAIRING_SUCCESSFUL = "Pairing  Successful !";
inline constexpr std::string_view TEXT_PAIRING_FAILED = "Pairing  Faild !";

// Colour classes of a state text: 0 default, 1 pairing, 2 successful, 3 failed.
inline constexpr int STATE_CLASS_DEFAULT = 0;
inline constexpr int STATE_CLASS_PAIRING = 1;
inline constexpr int STATE_CLASS_SUCCESSFUL = 2;
inline constexpr int STATE_CLASS_FAILED = 3;

struct PairingStateView {
    std::string_view text;
    std::optional<int> colourClass;  // none for an unknown code: the previous class stays
    friend bool operator==(const PairingStateView&, const PairingStateView&) = default;
};

PairingStateView MapPairingState(std::uint8_t code);

// A state text as the window shows it after an accepted reply, with the colour class that then
// holds: an unknown code keeps the class shown before.
struct ShownState {
    std::string_view text;
    int colourClass = STATE_CLASS_DEFAULT;
    friend bool operator==(const ShownState&, const ShownState&) = default;
};

// The dongle's state; a success without its qualifier reads "Default" in class 0.
ShownState DongleStateShown(std::uint8_t code, std::uint8_t qualifier, int previousClass);
// The keyboard's state; it has no qualifier.
ShownState KeyboardStateShown(std::uint8_t code, int previousClass);

// One side's three texts and its colour class, as the window shows them after an accepted reply.
struct ShownParty {
    std::string_view state;  // one of the state texts above
    int colourClass = STATE_CLASS_DEFAULT;
    std::string par1;
    std::string par2;
    friend bool operator==(const ShownParty&, const ShownParty&) = default;
};
struct ShownStatus {
    ShownParty dongle;
    ShownParty keyboard;
    friend bool operator==(const ShownStatus&, const ShownStatus&) = default;
};

// What the window's six pairing texts and two colour classes show after one accepted reply, given
// the classes shown before it; the window and lunaferctl both apply it.
ShownStatus StatusShown(const PairingStatus& status, int dongleClassBefore, int keyboardClassBefore);

}  // namespace lunafer
