// The dongle's texts on their way out: decoded without losing a byte, shown on a terminal with no
// control character or bidi control left in, and written as a JSON string that is valid, ASCII and
// reads back as the same characters. The same bytes as a user's argument and as a debug line:
// shown by the same rule.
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

// Valid UTF-8 without a character that must not be shown raw; each of them is written as \xNN
// (below U+0100) or \uNNNN, every other character as itself.
void CheckTerminal(const std::u32string& text, const std::string& shown) {
    fuzz::Check(fuzz::IsUtf8(shown));
    for (const char32_t c : DecodeDeviceText(shown)) {
        fuzz::Check(!fuzz::IsUnshown(c));
    }
    std::string expected;
    for (const char32_t c : text) {
        if (fuzz::IsUnshown(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, c < 0x100 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
            expected += escaped;
        } else {
            expected += fuzz::EncodeUtf8(std::u32string(1, c));
        }
    }
    fuzz::Check(shown == expected);
}

// A user's argument: valid UTF-8 is shown as a terminal shows it; any other bytes leave valid
// UTF-8 with nothing unshown, and so does the wide form of the text's characters.
void CheckArgument(std::string_view bytes, const std::u32string& text) {
    const std::string shown = ShownArgument(bytes);
    fuzz::Check(fuzz::IsUtf8(shown));
    for (const char32_t c : DecodeDeviceText(shown)) {
        fuzz::Check(!fuzz::IsUnshown(c));
    }
    if (fuzz::IsUtf8(bytes)) {
        fuzz::Check(shown == TerminalText(bytes));
    }
    std::wstring wide;
    for (const char32_t c : text) {
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    for (const wchar_t c : ShownArgument(wide)) {
        fuzz::Check(!fuzz::IsUnshown(static_cast<char32_t>(c)));
    }
}

// A debug line: printable ASCII only, each other byte as the four characters \xNN.
void CheckLine(std::string_view bytes) {
    const std::string line = EscapedLine(bytes);
    std::size_t expected = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        expected += byte >= 0x20 && byte < 0x7F ? 1 : 4;
    }
    fuzz::Check(line.size() == expected);
    for (const char c : line) {
        fuzz::Check(static_cast<std::uint8_t>(c) >= 0x20 && static_cast<std::uint8_t>(c) < 0x7F);
    }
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
    CheckArgument(bytes, text);
    CheckLine(bytes);
    return 0;
}
