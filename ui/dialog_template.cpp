#include "ui/dialog_template.h"

#include <array>

#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer {
namespace {

constexpr std::string_view kSeparator =
    "----------------------------------------------------------------------------------------------";
static_assert(kSeparator.size() == 94);

constexpr auto B = ControlKind::PushButton;
constexpr auto L = ControlKind::LeftText;
constexpr std::uint32_t kButton = style::PUSH_BUTTON;
constexpr std::uint32_t kLeft = style::LEFT_TEXT;

// Template order is also the tab order.
constexpr std::array<ControlTemplate, 20> kMainControls{{
    {IDC_GET_HID_INFO, "IDC_GET_HID_INFO", B, "get Hid info", 223, 14, 119, 14, kButton},
    {-1, "", L, "Connection status：", 25, 46, 58, 8, kLeft},
    {IDC_CONN_STATUS, "IDC_CONN_STATUS", L, "Default", 101, 46, 126, 8, kLeft},
    {IDC_ENTER_PAIRING, "IDC_ENTER_PAIRING", B, "Enter pairing mode", 249, 102, 81, 14, kButton},
    {IDC_INFO_LINE1, "IDC_INFO_LINE1", L, "Default", 27, 61, 225, 8, kLeft},
    {IDC_INFO_LINE2, "IDC_INFO_LINE2", L, "Default", 27, 74, 225, 8, kLeft},
    {-1, "", L, "dongle ：", 22, 104, 31, 8, kLeft},
    {-1, "", ControlKind::CentredText, kSeparator, 20, 154, 185, 8, style::CENTRED_TEXT},
    {IDC_DONGLE_PAR1, "IDC_DONGLE_PAR1", L, "Default", 75, 123, 124, 8, kLeft},
    {-1, "", L, "PAR_1：", 23, 124, 28, 8, kLeft},
    {IDC_DONGLE_STATE, "IDC_DONGLE_STATE", L, "Default", 74, 103, 122, 10, kLeft},
    {-1, "", L, "keyboard ：", 18, 174, 39, 8, kLeft},
    {IDC_KEYBOARD_PAR1, "IDC_KEYBOARD_PAR1", L, "Default", 74, 191, 130, 8, kLeft},
    {-1, "", L, "PAR_2：", 22, 141, 28, 8, kLeft},
    {IDC_DONGLE_PAR2, "IDC_DONGLE_PAR2", L, "Default", 75, 142, 121, 10, kLeft},
    {-1, "", L, "PAR_1：", 23, 190, 28, 8, kLeft},
    {IDC_KEYBOARD_STATE, "IDC_KEYBOARD_STATE", L, "Default", 78, 174, 168, 10, kLeft},
    {-1, "", L, "PAR_2：", 22, 207, 28, 8, kLeft},
    {IDC_KEYBOARD_PAR2, "IDC_KEYBOARD_PAR2", L, "Default", 75, 209, 130, 10, kLeft},
    {IDC_CHANGE_PAIR_ADDR, "IDC_CHANGE_PAIR_ADDR", B, "Change pairing address", 242, 182, 86, 30, kButton},
}};

constexpr std::array<ControlTemplate, 4> kAboutControls{{
    {-1, "", ControlKind::Icon, "", 14, 14, 21, 20, style::ICON, IDR_MAINFRAME},
    {-1, "", L, texts::ABOUT_PRODUCT_LINE, 42, 14, 114, 8, style::LEFT_TEXT_NO_PREFIX},
    {-1, "", L, texts::ABOUT_SECOND_LINE, 42, 26, 114, 8, kLeft},
    {1, "IDOK", ControlKind::DefPushButton, texts::ABOUT_OK, 113, 41, 50, 14, style::DEF_PUSH_BUTTON},
}};

constexpr DialogTemplate kMainDialog{
    IDD_MAIN_DIALOG,
    texts::CAPTION_MAIN,
    0,
    0,
    368,
    245,
    style::POPUP | style::VISIBLE | style::CAPTION | style::SYSMENU | style::THICK_FRAME | style::SET_FONT |
        style::FIXED_SYS,
    style::EX_APP_WINDOW,
    9,
    "MS Shell Dlg",
    0,
    false,
    1,
    LANGUAGE_CHINESE_PRC,
    kMainControls,
};
static_assert(kMainDialog.style == 0x90CC0048);

constexpr DialogTemplate kAboutBox{
    IDD_ABOUTBOX,
    texts::CAPTION_ABOUT,
    0,
    0,
    170,
    62,
    style::POPUP | style::CAPTION | style::SYSMENU | style::MODAL_FRAME | style::SET_FONT | style::FIXED_SYS,
    0,
    9,
    "MS Shell Dlg",
    0,
    false,
    1,
    LANGUAGE_CHINESE_PRC,
    kAboutControls,
};
static_assert(kAboutBox.style == 0x80C800C8);

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    return kMainDialog;
}

const DialogTemplate& AboutBoxTemplate() {
    return kAboutBox;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
    if (id == -1) {
        return nullptr;
    }
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

}  // namespace lunafer
