#pragma once

#include <string>

namespace lunafer::testing {

// Where the Lunafer.exe under test is, as the command line named it.
extern std::wstring g_lunaferPath;
// Where tests/recordings is, when the command line named it.
extern std::wstring g_recordingsDir;

}  // namespace lunafer::testing
