#include "cli/platform/device_text_rule.h"
#include "hid/win32/wide_text.h"

namespace lunafer::cli {
namespace {

// The ANSI code page, as Lunafer.exe's window shows the same bytes.
std::string AnsiCodePageText(const DeviceBytes& bytes) {
    return win32::WideToUtf8(win32::AnsiToWide(bytes.view()));
}

}  // namespace

DeviceTextRule PlatformDeviceTextRule() {
    return &AnsiCodePageText;
}

}  // namespace lunafer::cli
