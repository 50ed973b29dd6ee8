#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lunafer::cli {

// Reads an environment variable; none when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// The folder of the station's spools, with the program's other state: $XDG_STATE_HOME/lunafer/spool,
// or ~/.local/state/lunafer/spool ($HOME). Why there is none, otherwise (neither is an absolute path).
struct Folder {
    std::string path;
};
std::variant<Folder, std::string> SpoolFolder(const Environment& environment);

// The spool of one station writing to one database, so that stations that share the folder (and
// a station that writes to two databases in turn) each keep their own: the station's name, made
// safe for a file name, and a hash of what names the database (its host, port, name and user).
std::string SpoolFileName(std::string_view station, std::string_view database);

}  // namespace lunafer::cli
