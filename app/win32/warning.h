#pragma once

#include <string_view>

namespace lunafer::win32 {

// A warning for the user of Lunafer.exe: to the debugger output, beside the window's own debug
// lines, and to standard error when the process has one (a console, or a redirected handle).
void Warn(std::string_view utf8);

}  // namespace lunafer::win32
