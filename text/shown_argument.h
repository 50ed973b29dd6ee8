#pragma once

#include <string>
#include <string_view>

namespace lunafer {

// A user's argument as a message may show it on a terminal or in a box: valid UTF-8 is kept, and
// each control character (C0, DEL, C1) and each byte that is not part of valid UTF-8 is written
// \xNN, as the dongle's texts are, so that an argument cannot move the cursor, change the
// terminal or start a line of its own.
std::string ShownArgument(std::string_view utf8);

// The same rule for a wide (UTF-16 on Windows) argument; a lone surrogate is written \uXXXX.
std::wstring ShownArgument(std::wstring_view wide);

}  // namespace lunafer
