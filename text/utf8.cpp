#include "text/utf8.h"

namespace lunafer {
namespace {

constexpr bool WIDE_IS_UTF16 = sizeof(wchar_t) == 2;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string WideToWtf8(std::wstring_view wide) {
    std::string out;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        auto c = static_cast<char32_t>(wide[at]);
        if (WIDE_IS_UTF16 && IsHighSurrogate(c) && at + 1 < wide.size() &&
            IsLowSurrogate(static_cast<char32_t>(wide[at + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[++at]) - 0xDC00);
        }
        AppendUtf8(out, c <= 0x10FFFF ? c : REPLACEMENT_CHARACTER);  // a 32-bit wchar_t may hold more
    }
    return out;
}

std::wstring Wtf8ToWide(std::string_view bytes) {
    std::wstring out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<char32_t> next = NextUtf8(bytes, at, Surrogates::Taken);
        const char32_t c = next.value_or(REPLACEMENT_CHARACTER);
        if (!next) {
            ++at;
        }
        if (WIDE_IS_UTF16 && c >= 0x10000) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

}  // namespace lunafer
