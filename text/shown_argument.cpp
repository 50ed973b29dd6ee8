#include "text/shown_argument.h"

#include <cstdio>

#include "text/utf8.h"

namespace lunafer {
namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

template <typename Char>
void AppendEscape(std::basic_string<Char>& out, const char* format, unsigned value) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, buffer + length);
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

std::string ShownArgument(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t from = at;
        const std::optional<char32_t> c = NextUtf8(utf8, at);
        if (!c) {
            AppendEscape(out, "\\x%02X", static_cast<unsigned char>(utf8[at++]));
        } else if (IsControl(*c)) {
            AppendEscape(out, "\\x%02X", static_cast<unsigned>(*c));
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
        } else if (IsSurrogate(c)) {
            AppendEscape(out, "\\u%04X", static_cast<unsigned>(c));
        } else if (IsControl(c)) {
            AppendEscape(out, "\\x%02X", static_cast<unsigned>(c));
        } else {
            out.push_back(wide[at]);
        }
    }
    return out;
}

}  // namespace lunafer
