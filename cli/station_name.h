#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lunafer::cli {

// A station's name (--station-name): 1 to 64 bytes of printable UTF-8, none of it escaped when
// shown (EscapedWhenShown). Why not, otherwise, the name shown escaped.
std::optional<std::string> StationNameMistake(std::string_view name);
inline constexpr std::size_t MAX_STATION_NAME = 64;

}  // namespace lunafer::cli
