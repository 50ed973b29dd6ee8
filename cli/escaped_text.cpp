#include "cli/escaped_text.h"

#include "text/device_text.h"

#include <cstdint>
#include <cstdio>

namespace lunafer::cli {
namespace {

DeviceTextRule deviceTextRule = &DecodeDeviceText;

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendUtf8(std::string& out, char32_t c) {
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

void AppendHex(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer);
}

}  // namespace

void SetDeviceTextRule(DeviceTextRule rule) {
    deviceTextRule = rule;
}

std::string TerminalText(std::string_view bytes) {
    std::string out;
    for (const char32_t c : deviceTextRule(bytes)) {
        if (IsControl(c)) {
            AppendHex(out, "\\x%02X", static_cast<unsigned>(c));
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    for (const char32_t c : deviceTextRule(bytes)) {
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
        if (c >= 0x20 && c < 0x7F) {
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
