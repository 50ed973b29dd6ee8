#include <windows.h>

#include "cli/platform/host_name.h"
#include "cli/station_name.h"
#include "hid/win32/wide_text.h"

namespace lunafer::cli {

std::string HostName() {
    wchar_t name[256] = {};
    DWORD size = static_cast<DWORD>(std::size(name));
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return "station";
    }
    std::string utf8 = win32::WideToUtf8(std::wstring_view(name, size));
    return StationNameMistake(utf8) ? std::string("station") : utf8;
}

}  // namespace lunafer::cli
