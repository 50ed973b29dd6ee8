#include "cli/escaped_text.h"

#include "text/device_text.h"
#include "text/shown_text.h"

#include <cstdint>
#include <cstdio>

namespace lunafer::cli {
namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer);
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char32_t c : DecodeDeviceText(text)) {
        switch (c) {
            case U'"':
                out.append("\\\"");
                continue;
            case U'\\':
                out.append("\\\\");
                continue;
            case U'\n':
                out.append("\\n");
                continue;
            case U'\r':
                out.append("\\r");
                continue;
            case U'\t':
                out.append("\\t");
                continue;
            default:
                break;
        }
        if (IsPrintableAscii(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x10000) {
            AppendHex(out, "\\u%04x", static_cast<unsigned>(c));
        } else {
            const char32_t v = c - 0x10000;
            AppendHex(out, "\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)));
            AppendHex(out, "\\u%04x", static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace lunafer::cli
