#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hid/win32/wide_text.h"
#include "lunafer_version.h"

namespace lunafer::testing {

// The four numbers of project(VERSION), as a version record's fixed part holds them.
inline std::array<DWORD, 4> ProjectVersionParts() {
    std::array<DWORD, 4> parts{};
    std::size_t part = 0;
    for (const char c : std::string(LUNAFER_VERSION)) {
        if (c == '.') {
            ++part;
        } else if (part < parts.size()) {
            parts[part] = parts[part] * 10 + static_cast<DWORD>(c - '0');
        }
    }
    return parts;
}

// A file's version record, read with the version API; empty when the file has none.
inline std::vector<std::uint8_t> ReadVersionRecord(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<std::uint8_t> record(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, record.data())) {
        record.clear();
    }
    return record;
}

// Checks that the record's fixed part and its FileVersion and ProductVersion texts carry
// project(VERSION), and that each of `texts` in its Chinese (PRC) Unicode table has its value.
inline void ExpectVersionRecord(std::vector<std::uint8_t>& record,
                                std::vector<std::pair<const wchar_t*, std::wstring>> texts) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::array<DWORD, 4> parts = ProjectVersionParts();
    const DWORD high = (parts[0] << 16) | parts[1];
    const DWORD low = (parts[2] << 16) | parts[3];
    EXPECT_EQ((std::array{fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                          fixed->dwProductVersionLS}),
              (std::array{high, low, high, low}));

    const std::wstring version = win32::Utf8ToWide(LUNAFER_VERSION);
    texts.emplace_back(L"FileVersion", version);
    texts.emplace_back(L"ProductVersion", version);
    for (const auto& [name, value] : texts) {
        wchar_t* text = nullptr;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
        ASSERT_TRUE(VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void**>(&text), &length))
            << win32::WideToUtf8(name);
        EXPECT_EQ(std::wstring(text), value) << win32::WideToUtf8(name);
    }
}

}  // namespace lunafer::testing
