#pragma once

#include <string>

namespace lunafer::cli {

// The machine's host name, the station's name by default; "station" when it has none that
// --station-name would take.
std::string HostName();

}  // namespace lunafer::cli
