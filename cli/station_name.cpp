#include "cli/station_name.h"

#include "text/utf8.h"

namespace lunafer::cli {

std::optional<std::string> StationNameMistake(std::string_view name) {
    if (name.empty() || name.size() > MAX_STATION_NAME) {
        return "--station-name takes 1 to " + std::to_string(MAX_STATION_NAME) + " bytes.";
    }
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> c = NextUtf8(name, at);
        if (!c || *c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) {
            return std::string("--station-name takes printable UTF-8 text, without control characters.");
        }
    }
    return std::nullopt;
}

}  // namespace lunafer::cli
