#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lunafer {

enum class ControlKind { PushButton, DefPushButton, LeftText, CentredText, Icon };

// One control of a dialog template; positions and sizes in dialog units.
struct ControlTemplate {
    int id;
    std::string_view name;  // empty for labels that are never addressed (id -1)
    ControlKind kind;
    std::string_view text;  // UTF-8; for an icon, empty (the resource is `iconResource`)
    int x, y, width, height;
    std::uint32_t style;
    int iconResource = 0;
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int x, y, width, height;
    std::uint32_t style;
    std::uint32_t exStyle;
    int fontPoints;
    std::string_view fontFace;
    int fontWeight;
    bool fontItalic;
    int fontCharset;
    std::uint16_t language;
    std::span<const ControlTemplate> controls;
};

// Window and dialog style bits, named apart from the platform's macros so that this header and
// the platform's can be included in any order.
namespace style {
inline constexpr std::uint32_t POPUP = 0x80000000;
inline constexpr std::uint32_t VISIBLE = 0x10000000;
inline constexpr std::uint32_t CAPTION = 0x00C00000;
inline constexpr std::uint32_t SYSMENU = 0x00080000;
inline constexpr std::uint32_t THICK_FRAME = 0x00040000;
inline constexpr std::uint32_t MODAL_FRAME = 0x80;
inline constexpr std::uint32_t SET_FONT = 0x40;
inline constexpr std::uint32_t FIXED_SYS = 0x08;
inline constexpr std::uint32_t EX_APP_WINDOW = 0x00040000;

inline constexpr std::uint32_t PUSH_BUTTON = 0x50010000;      // child, visible, tab stop
inline constexpr std::uint32_t DEF_PUSH_BUTTON = 0x50030001;  // ... group, default
inline constexpr std::uint32_t LEFT_TEXT = 0x50020000;        // child, visible, group
inline constexpr std::uint32_t CENTRED_TEXT = 0x50020001;
inline constexpr std::uint32_t LEFT_TEXT_NO_PREFIX = 0x50020080;
inline constexpr std::uint32_t ICON = 0x50000003;
}  // namespace style

inline constexpr std::uint16_t LANGUAGE_CHINESE_PRC = 0x0804;

// The main window and the About box as the window hosts build them.
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutBoxTemplate();

// Looks up a control of a template by id; null when absent (or for id -1).
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

}  // namespace lunafer
