#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The UTC times of the station's records and of the report's --since and --until.
namespace lunafer::cli {

// "2026-12-16T04:41:07Z" for a time in milliseconds since 1970 (UTC).
std::string IsoUtcTime(std::int64_t unixMs);
// The seconds since 1970 of a UTC time as the records and --since/--until give it:
// "2026-12-16", "2026-12-16T04:41" or "2026-12-16T04:41:07", each with or without a final Z
// (a space may stand for the T). None for anything else.
std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text);

}  // namespace lunafer::cli
