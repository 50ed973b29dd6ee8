// The dongle's texts on their way out: decoded without losing a byte, shown on a terminal with no
// control character left in, and written as a JSON string that is valid, ASCII and reads back as
// the same characters.
#include <cstdio>

#include "cli/escaped_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/json_check.h"
#include "fuzz/utf8_check.h"
#include "text/device_text.h"
#include "text/shown_text.h"

using namespace lunafer;

namespace {

// Valid UTF-8 reads as UTF-8; anything else as Latin-1, one character per byte.
void CheckDecoded(std::string_view bytes, const std::u32string& text) {
    if (fuzz::IsUtf8(bytes)) {
        fuzz::Check(fuzz::EncodeUtf8(text) == bytes);
        return;
    }
    fuzz::Check(text.size() == bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        fuzz::Check(text[i] == static_cast<std::uint8_t>(bytes[i]));
    }
}

// Valid UTF-8 without a control character; each of the text's control characters is written as
// \xNN, every other character as itself.
void CheckTerminal(const std::u32string& text, const std::string& shown) {
    fuzz::Check(fuzz::IsUtf8(shown));
    for (const char32_t c : DecodeDeviceText(shown)) {
        fuzz::Check(!fuzz::IsTerminalControl(c));
    }
    std::string expected;
    for (const char32_t c : text) {
        if (fuzz::IsTerminalControl(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            expected += escaped;
        } else {
            expected += fuzz::EncodeUtf8(std::u32string(1, c));
        }
    }
    fuzz::Check(shown == expected);
}

void CheckJson(const std::u32string& text, const std::string& json) {
    for (const char c : json) {
        fuzz::Check(static_cast<std::uint8_t>(c) < 0x80);
    }
    std::vector<std::u32string> strings;
    fuzz::Check(fuzz::JsonReader(json).Read(strings));
    fuzz::Check(strings.size() == 1 && strings[0] == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u32string text = DecodeDeviceText(bytes);
    CheckDecoded(bytes, text);
    // Decoded once into UTF-8 text, the bytes read back as the same characters: escaping that text
    // never decodes it a second time.
    const std::string decoded = Utf8OrLatin1(DeviceBytes(std::string(bytes)));
    fuzz::Check(fuzz::IsUtf8(decoded) && DecodeDeviceText(decoded) == text);
    fuzz::Check(TerminalText(decoded) == TerminalText(bytes));
    fuzz::Check(cli::JsonString(decoded) == cli::JsonString(bytes));
    CheckTerminal(text, TerminalText(bytes));
    CheckJson(text, cli::JsonString(bytes));
    return 0;
}
