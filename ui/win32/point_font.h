#pragma once

#include <windows.h>

#include <string_view>

namespace lunafer::win32 {

// Cell height of a font of `tenthsOfPoint` on a screen of `logPixelsY` pixels per inch, negative
// as LOGFONT takes a character height; the division truncates.
constexpr int PointFontHeight(int tenthsOfPoint, int logPixelsY) {
    const int pixels = logPixelsY * tenthsOfPoint / 720;
    return -(pixels < 0 ? -pixels : pixels);
}

// A font of `tenthsOfPoint` scaled for the screen's vertical resolution: normal weight, not
// italic, the default character set. Null when it cannot be made.
HFONT CreatePointFont(int tenthsOfPoint, std::string_view faceUtf8);

}  // namespace lunafer::win32
