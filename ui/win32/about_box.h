#pragma once

#include <windows.h>

namespace lunafer::win32 {

// Runs the About box (template 100) modally over `owner`; OK, Esc and the close box end it.
void RunAboutDialog(HINSTANCE instance, HWND owner);

}  // namespace lunafer::win32
