#pragma once

#include <cstdint>
#include <optional>

namespace lunafer {

// A colour as the windowing layer takes it: 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) | (static_cast<ColorRef>(blue) << 16);
}
constexpr std::uint8_t RedOf(ColorRef c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(ColorRef c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(ColorRef c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

namespace colours {
inline constexpr ColorRef BLACK = Rgb(0, 0, 0);
inline constexpr ColorRef OLIVE = Rgb(128, 128, 0);
inline constexpr ColorRef DARK_GREEN = Rgb(0, 128, 0);
inline constexpr ColorRef GREEN = Rgb(0, 200, 0);
inline constexpr ColorRef RED = Rgb(200, 0, 0);
inline constexpr ColorRef BLUE = Rgb(0, 0, 200);
}  // namespace colours

// What the user's display asks of the window's coloured texts: the window's own colours, more
// contrast on the window's light grey (a contrast preference, or a light high-contrast theme), or
// more contrast on a dark background (a dark high-contrast theme paints the window dark).
enum class Contrast { Default, MoreOnLight, MoreOnDark };

// The colour a rule's colour is painted in under `contrast`: itself by default; otherwise a colour
// of the same hue at least 4.5:1 against the window's grey (240, 240, 240) or against a dark
// theme's background (up to (45, 50, 54)); black turns white on dark. One table for every window.
ColorRef WithContrast(ColorRef colour, Contrast contrast);

// Colour of a pairing state text by its class 0..3; none for any other value.
std::optional<ColorRef> StateClassColour(int colourClass);

// Text colour of a control of the main window, asked at each paint. None: the control keeps the
// colour the window system gives it. Allocates nothing.
std::optional<ColorRef> ControlTextColour(int controlId, bool connected, int dongleStateClass, int keyboardStateClass);

}  // namespace lunafer
