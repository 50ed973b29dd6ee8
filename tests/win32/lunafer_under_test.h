#pragma once

#include <string>

namespace lunafer::testing {

// Where the Lunafer.exe under test is, as the command line named it.
extern std::wstring g_lunaferPath;

}  // namespace lunafer::testing
