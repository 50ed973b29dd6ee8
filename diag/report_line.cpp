#include "diag/report_line.h"

namespace lunafer::diag {

std::string ReportLine(Direction direction, std::span<const std::uint8_t> bytes) {
    constexpr char HEX[] = "0123456789abcdef";
    std::string line = direction == Direction::Written ? "-> " : "<- ";
    line += std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte:" : " bytes:");
    std::size_t shown = bytes.size();
    while (shown > 1 && bytes[shown - 1] == 0) {
        --shown;
    }
    if (bytes.size() - shown < 2) {
        shown = bytes.size();  // a single zero at the end is shown, not counted
    }
    for (std::size_t at = 0; at < shown; ++at) {
        line += ' ';
        line += HEX[bytes[at] >> 4];
        line += HEX[bytes[at] & 0x0F];
    }
    if (shown < bytes.size()) {
        line += " (" + std::to_string(bytes.size() - shown) + " zero bytes follow)";
    }
    return line;
}

}  // namespace lunafer::diag
