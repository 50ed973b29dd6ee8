#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace lunafer
