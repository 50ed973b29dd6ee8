/*
 * Walks the bytes of an extended dialog template once, front to back, with a bounds-checked
 * cursor. The fields have no index and several have variable length, so the calls in
 * ParseDialogTemplateEx must keep the exact order of the format, even for values it drops. A read
 * past the end sets a flag that stays set, and the parser looks at it between controls and at the
 * end.
 */
#include "tests/win32/dialog_resource.h"

#include <cstring>

#include "hid/win32/wide_text.h"

namespace lunafer::testing {
namespace {

class Reader {
public:
    Reader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    bool ok() const { return ok_; }
    template <typename T>
    T Read() {
        // A failed read yields zero and leaves the cursor in place, so callers can run on and test
        // ok() later.
        T value{};
        if (at_ + sizeof(T) > size_) {
            ok_ = false;
            return value;
        }
        // Copied rather than cast, since a 32-bit field may sit at an odd multiple of two.
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::string String() {
        std::wstring text;
        for (wchar_t c = static_cast<wchar_t>(Read<std::uint16_t>()); ok_ && c != 0;
             c = static_cast<wchar_t>(Read<std::uint16_t>())) {
            text += c;
        }
        return win32::WideToUtf8(text);
    }
    // A name or a number (0xFFFF, then the number); empty for 0.
    std::string NameOrNumber() {
        const std::size_t start = at_;
        const auto first = Read<std::uint16_t>();
        if (first == 0) {
            return {};
        }
        if (first == 0xFFFF) {
            return "#" + std::to_string(Read<std::uint16_t>());
        }
        // The word was the first character of a name, so step back and let String() read it again.
        at_ = start;
        return String();
    }
    // Rounds the offset from the template's start, not the address: 45 and 46 become 48, and 48
    // stays.
    void AlignTo4() { at_ = (at_ + 3) & ~static_cast<std::size_t>(3); }
    void Skip(std::size_t bytes) { at_ += bytes; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The predefined classes, by number or by name in any case, as the window system takes them.
std::string ClassName(std::string name) {
    // Only ASCII letters are folded. A class not matched below comes back in upper case, and a
    // number such as "#129" unchanged.
    for (char& c : name) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (name == "#128" || name == "BUTTON") {
        return "Button";
    }
    if (name == "#130" || name == "STATIC") {
        return "Static";
    }
    return name;
}

}  // namespace

std::optional<ResourceDialog> ParseDialogTemplateEx(const void* data, std::size_t size) {
    Reader in(data, size);
    if (in.Read<std::uint16_t>() != 1 || in.Read<std::uint16_t>() != 0xFFFF) {
        return std::nullopt;
    }
    ResourceDialog dialog;
    in.Read<std::uint32_t>();  // help id
    dialog.exStyle = in.Read<std::uint32_t>();
    dialog.style = in.Read<std::uint32_t>();
    const auto count = in.Read<std::uint16_t>();
    dialog.x = in.Read<std::int16_t>();
    dialog.y = in.Read<std::int16_t>();
    dialog.width = in.Read<std::int16_t>();
    dialog.height = in.Read<std::int16_t>();
    in.NameOrNumber();  // menu
    in.NameOrNumber();  // class
    dialog.caption = in.String();
    // The font fields exist only with this style bit; reading them without it would eat into the
    // first control.
    if ((dialog.style & 0x40) != 0) {  // DS_SETFONT
        dialog.fontPoints = in.Read<std::uint16_t>();
        dialog.fontWeight = in.Read<std::uint16_t>();
        dialog.fontItalic = in.Read<std::uint8_t>() != 0;
        dialog.fontCharset = in.Read<std::uint8_t>();
        dialog.fontFace = in.String();
    }
    for (int i = 0; i < count && in.ok(); ++i) {
        // Each control starts on a 4-byte boundary, while the texts before it can end on any even
        // offset.
        in.AlignTo4();
        ResourceControl control;
        in.Read<std::uint32_t>();  // help id
        control.exStyle = in.Read<std::uint32_t>();
        control.style = in.Read<std::uint32_t>();
        control.x = in.Read<std::int16_t>();
        control.y = in.Read<std::int16_t>();
        control.width = in.Read<std::int16_t>();
        control.height = in.Read<std::int16_t>();
        control.id = in.Read<std::int32_t>();
        control.className = ClassName(in.NameOrNumber());
        control.text = in.NameOrNumber();
        in.Skip(in.Read<std::uint16_t>());  // creation data
        dialog.controls.push_back(control);
    }
    // A template cut short gives no dialog at all, not the controls read so far.
    if (!in.ok()) {
        return std::nullopt;
    }
    return dialog;
}

}  // namespace lunafer::testing
