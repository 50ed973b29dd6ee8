#include "hid/device_path.h"

#include <string>

namespace lunafer {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// "0x" and up to four bytes after the first occurrence of `marker`; nullopt-like empty when absent.
bool IdTextAfter(std::string_view path, std::string_view marker, std::string& out) {
    const std::size_t at = path.find(marker);
    if (at == std::string_view::npos) {
        return false;
    }
    out = "0x";
    out.append(path.substr(at + marker.size(), 4));
    return true;
}

}  // namespace

bool MatchDevicePath(std::string_view path, std::string_view wantedVid, std::string_view wantedPid) {
    std::string vid;
    std::string pid;
    if (!IdTextAfter(path, "vid_", vid) || !IdTextAfter(path, "pid_", pid)) {
        return false;
    }
    return EqualsIgnoringAsciiCase(vid, wantedVid) && EqualsIgnoringAsciiCase(pid, wantedPid) &&
           path.find("mi_02") != std::string_view::npos;
}

}  // namespace lunafer
