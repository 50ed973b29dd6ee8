#include "hid/win32/wide_text.h"

#include <windows.h>

namespace lunafer::win32 {
namespace {

std::wstring Decode(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    const int chars = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (chars <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), chars);
    return wide;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
    return Decode(CP_UTF8, utf8);
}

std::wstring AnsiToWide(std::string_view bytes) {
    return Decode(CP_ACP, bytes);
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace lunafer::win32
