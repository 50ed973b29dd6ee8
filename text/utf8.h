#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lunafer {

// Whether a sequence may encode a surrogate (U+D800 to U+DFFF). UTF-8 never does; WTF-8 does, for
// a lone one (see WideToWtf8).
enum class Surrogates { Refused, Taken };

// One UTF-8 sequence starting at `at`, strictly: no overlong forms, no surrogates (unless taken),
// at most U+10FFFF. None, and `at` unchanged, when the bytes there are not one.
inline std::optional<char32_t> NextUtf8(std::string_view bytes, std::size_t& at,
                                        Surrogates surrogates = Surrogates::Refused) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + static_cast<std::size_t>(length) > bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = at + 1; i < at + static_cast<std::size_t>(length); ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < minimum || value > 0x10FFFF || (surrogate && surrogates == Surrogates::Refused)) {
        return std::nullopt;
    }
    at += static_cast<std::size_t>(length);
    return value;
}

// The program's one UTF-8 encoder: appends one character (at most U+10FFFF). A surrogate is
// written as its three bytes, which only WideToWtf8 asks for.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A wide text (UTF-16 where wchar_t has 16 bits, as on Windows) as UTF-8, and back: how
// Lunafer.exe reads its command line, portably. A lone surrogate, which a Windows file name may
// hold, is kept as its three bytes (WTF-8): no strict reader takes them for UTF-8, so a message
// shows them escaped, and the way back gives the name whole. A byte that is no sequence at all
// comes back as U+FFFD, as the system's own conversion gives it.
std::string WideToWtf8(std::wstring_view wide);
std::wstring Wtf8ToWide(std::string_view bytes);

}  // namespace lunafer
