#include "text/device_text.h"

#include <cstdint>
#include <optional>

#include "text/utf8.h"

namespace lunafer {

std::u32string DecodeDeviceText(std::string_view bytes) {
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<char32_t> c = NextUtf8(bytes, at);
        if (!c) {
            text.clear();
            for (const char byte : bytes) {
                text.push_back(static_cast<std::uint8_t>(byte));
            }
            return text;
        }
        text.push_back(*c);
    }
    return text;
}

std::string Utf8OrLatin1(const DeviceBytes& bytes) {
    std::string text;
    for (const char32_t c : DecodeDeviceText(bytes.view())) {
        AppendUtf8(text, c);
    }
    return text;
}

}  // namespace lunafer
