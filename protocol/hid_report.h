#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace lunafer {

inline constexpr std::size_t HID_REPORT_SIZE = 64;
inline constexpr std::uint8_t HID_REPORT_ID = 0x01;

// One report as it goes over the wire, report id at byte 0, command code at byte 1.
using HidReport = std::array<std::uint8_t, HID_REPORT_SIZE>;

// Zero-filled output report: id, command code, then the command's own bytes from byte 2 on.
HidReport MakeOutputReport(std::uint8_t command, std::initializer_list<std::uint8_t> params = {});

}  // namespace lunafer
