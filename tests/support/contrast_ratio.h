#pragma once

#include <algorithm>
#include <cmath>

namespace lunafer::testing {

// WCAG 2's relative luminance of an sRGB colour (each channel 0 to 255).
inline double RelativeLuminance(int red, int green, int blue) {
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// The contrast ratio of two colours by their relative luminance: 1 to 21.
inline double ContrastOfLuminances(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace lunafer::testing
