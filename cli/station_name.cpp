#include "cli/station_name.h"

#include "text/shown_text.h"
#include "text/utf8.h"

namespace lunafer::cli {

std::optional<std::string> StationNameMistake(std::string_view name) {
    if (name.empty() || name.size() > MAX_STATION_NAME) {
        return "--station-name takes 1 to " + std::to_string(MAX_STATION_NAME) + " bytes.";
    }
    // The name reaches terminals, logs and the database's readers raw: none of what the program
    // escapes when it shows a text (a bidi control would reorder a line of psql's).
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<char32_t> c = NextUtf8(name, at);
        if (!c || EscapedWhenShown(*c)) {
            return "--station-name takes printable UTF-8 text, without control characters or characters that "
                   "reorder or hide text, not '" +
                   ShownArgument(name) + "'.";
        }
    }
    return std::nullopt;
}

}  // namespace lunafer::cli
