#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lunafer::diag {

enum class Direction {
    Written,  // "->"
    Read,     // "<-"
};

// A report's bytes as a debug line shows them: the direction, the count, then each byte in
// lower-case hex. A run of two or more zero bytes at the end (the padding of a 64-byte report)
// is counted instead of shown; the first byte is always shown.
//   "-> 64 bytes: 01 a2 03 (61 zero bytes follow)"
std::string ReportLine(Direction direction, std::span<const std::uint8_t> bytes);

}  // namespace lunafer::diag
