#include "cli/log_target.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "text/hex_digit.h"

namespace lunafer::cli {
namespace {

constexpr std::array<std::string_view, 2> URI_PREFIXES = {"postgresql://", "postgres://"};
constexpr std::array<std::string_view, 2> BARE = {"postgresql:", "postgres:"};

// A parameter's name as libpq reads it: %XX decoded, then compared without regard to case (libpq
// refuses other cases; a refusal here costs nothing).
std::string DecodedLowerName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '%' && i + 2 < name.size() && HexDigitValue(name[i + 1]) >= 0 && HexDigitValue(name[i + 2]) >= 0) {
            c = static_cast<char>(HexDigitValue(name[i + 1]) * 16 + HexDigitValue(name[i + 2]));
            i += 2;
        }
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

bool AddressHoldsPassword(std::string_view uri) {
    for (const std::string_view prefix : URI_PREFIXES) {
        if (uri.starts_with(prefix)) {
            uri.remove_prefix(prefix.size());
            break;
        }
    }
    // As libpq reads it: a user part ends at the first '@' that comes before any '/'.
    const std::size_t end = uri.find_first_of("@/");
    if (end != std::string_view::npos && uri[end] == '@' && uri.substr(0, end).find(':') != std::string_view::npos) {
        return true;
    }
    // Every piece between '?' and '&' that names a parameter, wherever it stands.
    std::size_t start = 0;
    while (start <= uri.size()) {
        const std::size_t stop = std::min(uri.find_first_of("?&", start), uri.size());
        const std::string_view piece = uri.substr(start, stop - start);
        const std::string name = DecodedLowerName(piece.substr(0, piece.find('=')));
        if (start > 0 && (name == "password" || name == "sslpassword")) {
            return true;
        }
        start = stop + 1;
    }
    return false;
}

std::variant<LogTarget, std::string> ReadLogTarget(std::string_view log) {
    for (const std::string_view bare : BARE) {
        if (log == bare) {
            return LogTarget{LogTarget::Kind::Database, ""};
        }
    }
    for (const std::string_view prefix : URI_PREFIXES) {
        if (log.starts_with(prefix)) {
            if (AddressHoldsPassword(log)) {
                return std::string(
                    "--log: the database's address holds a password. On the command line every user of this "
                    "machine could read it in the list of processes, and it would stay in the shell's history: "
                    "take it out of the address and put it in ~/.pgpass (or PGPASSFILE, a service file or "
                    "PGPASSWORD), where libpq finds it.");
            }
            return LogTarget{LogTarget::Kind::Database, std::string(log)};
        }
    }
    for (const std::string_view bare : BARE) {
        if (log.starts_with(bare)) {
            return "--log: an address that starts with " + std::string(bare) + " is postgresql://... or " +
                   std::string(bare) + " alone; a file of such a name is given as ./" + std::string(bare) + "...";
        }
    }
    return LogTarget{LogTarget::Kind::File, std::string(log)};
}

}  // namespace lunafer::cli
