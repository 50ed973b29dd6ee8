#pragma once

#include <string_view>

namespace lunafer {

// True when the interface path names the wanted device: the four bytes after the first "vid_" and
// after the first "pid_", prefixed with "0x", equal the wanted texts ignoring ASCII case, and
// "mi_02" occurs anywhere. Markers are case-sensitive.
bool MatchDevicePath(std::string_view path, std::string_view wantedVid, std::string_view wantedPid);

}  // namespace lunafer
