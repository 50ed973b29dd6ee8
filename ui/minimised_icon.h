#pragma once

#include <cstdint>

namespace lunafer {

struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Top-left corner of the icon centred in a minimised window's client area; the halves round
// toward zero, so an icon wider than the area gets a negative position.
constexpr PixelPoint MinimisedIconPosition(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t iconWidth,
                                           std::int32_t iconHeight) {
    return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

}  // namespace lunafer
