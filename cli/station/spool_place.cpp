#include "cli/station/spool_place.h"

#include <cstdint>
#include <cstdio>

#include "text/utf8.h"

namespace lunafer::cli {
namespace {

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool Absolute(const std::optional<std::string>& path) {
    return path && path->starts_with('/');
}

}  // namespace

std::variant<Folder, std::string> SpoolFolder(const Environment& environment) {
    if (const std::optional<std::string> state = environment("XDG_STATE_HOME"); Absolute(state)) {
        return Folder{*state + "/lunafer/spool"};
    }
    if (const std::optional<std::string> home = environment("HOME"); Absolute(home)) {
        return Folder{*home + "/.local/state/lunafer/spool"};
    }
    return std::string(
        "there is no folder for the program's state: neither XDG_STATE_HOME nor HOME is set to an absolute path");
}

std::string SpoolFileName(std::string_view station, std::string_view database) {
    std::string name;
    for (const char c : station) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && !name.empty());
        if (plain) {
            name.push_back(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
            name += escaped;
        }
    }
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(Fnv1a64(database)));
    return name + hash + ".spool";
}

}  // namespace lunafer::cli
