#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lunafer::fuzz {

// Well-formed UTF-8 by the byte ranges of RFC 3629, section 4: written apart from the program's
// decoder, so the two can be held against each other.
inline bool IsUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto in = [](std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; };
    for (std::size_t at = 0; at < text.size();) {
        const std::uint8_t lead = byte(at);
        std::size_t length = 0;
        std::uint8_t secondLow = 0x80;
        std::uint8_t secondHigh = 0xBF;
        if (lead <= 0x7F) {
            length = 1;
        } else if (in(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (in(lead, 0xE0, 0xEF)) {
            length = 3;
            secondLow = lead == 0xE0 ? 0xA0 : 0x80;
            secondHigh = lead == 0xED ? 0x9F : 0xBF;
        } else if (in(lead, 0xF0, 0xF4)) {
            length = 4;
            secondLow = lead == 0xF0 ? 0x90 : 0x80;
            secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const bool ok = i == 1 ? in(byte(at + i), secondLow, secondHigh) : in(byte(at + i), 0x80, 0xBF);
            if (!ok) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

inline std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// What a terminal acts on: C0 controls (ESC among them), DEL and the C1 controls.
constexpr bool IsTerminalControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// What no text shown to a person carries raw besides: the bidi controls, which reorder the line,
// the zero-width space and no-break space, which hide, and the line and paragraph separators.
constexpr bool IsUnshown(char32_t c) {
    constexpr char32_t UNSHOWN[] = {0x061C, 0x200B, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202B,
                                    0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF};
    if (IsTerminalControl(c)) {
        return true;
    }
    for (const char32_t u : UNSHOWN) {
        if (c == u) {
            return true;
        }
    }
    return false;
}

}  // namespace lunafer::fuzz
