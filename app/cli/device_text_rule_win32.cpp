#include <string>

#include "app/cli/device_text_rule.h"
#include "hid/win32/wide_text.h"

namespace lunafer::cli {
namespace {

// The ANSI code page, as Lunafer.exe's window shows the same bytes; UTF-16 pairs become one
// character each.
std::u32string DecodeAnsi(std::string_view bytes) {
    const std::wstring wide = win32::AnsiToWide(bytes);
    std::u32string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                text.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        text.push_back(unit);
    }
    return text;
}

}  // namespace

DeviceTextRule PlatformDeviceTextRule() {
    return &DecodeAnsi;
}

}  // namespace lunafer::cli
