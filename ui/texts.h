#pragma once

#include <string_view>

// The window's own texts, UTF-8. The dongle's identification texts are not among them: they are
// the device's 8-bit bytes and reach the window as such.
namespace lunafer::texts {

inline constexpr std::string_view CAPTION_MAIN = "Orbek-dongle-Pairing tool-V1.0.0.4";
inline constexpr std::string_view DISCONNECTED = "Disconnected";
inline constexpr std::string_view CONNECTED = "Connected";
inline constexpr std::string_view DEFAULT = "Default";
// The pairing state texts, exactly so: two blanks after "Pairing" in the last two.
inline constexpr std::string_view PAIRING = "Pairing...";
inline constexpr std::string_view PAIRING_SUCCESSFUL = "Pairing  Successful !";
inline constexpr std::string_view PAIRING_FAILED = "Pairing  Faild !";

inline constexpr std::string_view CAPTION_TIP = "TIP";
inline constexpr std::string_view CAPTION_TIP_ZH = "提示";
inline constexpr std::string_view DEVICE_NOT_CONNECTED = "hid Device not connected";
inline constexpr std::string_view OLDER_VERSIONS_NOT_SUPPORTED = "Older versions are not supported";
inline constexpr std::string_view INFO_WRITE_FAILED = "hid 错误0xe001";
inline constexpr std::string_view DEVICE_LIST_FAILED = "获取设备信息错误!";
inline constexpr std::string_view HOTPLUG_REGISTRATION_FAILED = "Failed to register the hotplug event monitor!";

inline constexpr std::string_view DEBUG_CONNECT_HID =
    "----------------------- *** [Connect hid] *** -----------------------\n";
inline constexpr std::string_view DEBUG_GET_HID_INFO =
    "----------------------- *** [Get hid info] *** ----------------------- \n";
inline constexpr std::string_view DEBUG_ARRIVAL = "Hid device ARRIVAL [Add]\n";
inline constexpr std::string_view DEBUG_REMOVE_COMPLETE = "Hid device REMOVECOMPLETE [Remove] \n";

// String 101: the About entry of the system menu.
inline constexpr std::string_view ABOUT_MENU_ENTRY = "关于 Lunafer(&A)...";
inline constexpr std::string_view CAPTION_ABOUT = "关于 Lunafer";
inline constexpr std::string_view ABOUT_PRODUCT_LINE = "Lunafer，1.0 版";
inline constexpr std::string_view ABOUT_SECOND_LINE = "Pairs a dongle and keyboard";
inline constexpr std::string_view ABOUT_OK = "确定";

inline constexpr std::string_view STATUS_FONT_FACE = "微软雅黑";
inline constexpr int STATUS_FONT_TENTHS_OF_POINT = 90;

}  // namespace lunafer::texts
