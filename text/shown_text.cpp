#include "text/shown_text.h"

#include <cassert>
#include <cstdio>
#include <optional>

#include "text/device_text.h"
#include "text/utf8.h"

namespace lunafer {
namespace {

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

template <typename Char>
void AppendEscapeTo(std::basic_string<Char>& out, char32_t c) {
    assert(c <= 0xFFFF);
    char buffer[8];
    const int length =
        std::snprintf(buffer, sizeof buffer, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    out.append(buffer, buffer + length);
}

}  // namespace

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool EscapedWhenShown(char32_t c) {
    return IsControl(c) || IsBidiControl(c) || c == 0x200B || c == 0xFEFF || c == 0x2028 || c == 0x2029;
}

bool IsPrintableAscii(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

void AppendEscape(std::string& out, char32_t c) {
    AppendEscapeTo(out, c);
}

void AppendEscape(std::wstring& out, char32_t c) {
    AppendEscapeTo(out, c);
}

std::string ShownArgument(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t from = at;
        const std::optional<char32_t> c = NextUtf8(utf8, at);
        if (!c) {
            AppendEscape(out, static_cast<unsigned char>(utf8[at++]));
        } else if (EscapedWhenShown(*c)) {
            AppendEscape(out, *c);
        } else {
            out.append(utf8.substr(from, at - from));
        }
    }
    return out;
}

std::wstring ShownArgument(std::wstring_view wide) {
    std::wstring out;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        const auto c = static_cast<char32_t>(wide[at]);
        const bool pair =
            c >= 0xD800 && c <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF;
        if (pair) {
            out.append(wide.substr(at++, 2));
        } else if (IsSurrogate(c) || EscapedWhenShown(c)) {
            AppendEscape(out, c);
        } else {
            out.push_back(wide[at]);
        }
    }
    return out;
}

std::string TerminalText(std::string_view text) {
    std::string out;
    for (const char32_t c : DecodeDeviceText(text)) {
        if (EscapedWhenShown(c)) {
            AppendEscape(out, c);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string EscapedLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsPrintableAscii(byte)) {
            out.push_back(c);
        } else {
            AppendEscape(out, byte);
        }
    }
    return out;
}

}  // namespace lunafer
