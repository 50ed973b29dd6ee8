#pragma once

#include <windows.h>

#include <array>
#include <string>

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

// The fixed part's file and product versions: high and low double words, twice.
inline std::array<DWORD, 4> ProjectFixedVersion() {
    const std::array<DWORD, 4> parts = ProjectVersionParts();
    const DWORD high = (parts[0] << 16) | parts[1];
    const DWORD low = (parts[2] << 16) | parts[3];
    return {high, low, high, low};
}

}  // namespace lunafer::testing
