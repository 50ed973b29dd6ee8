#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace lunafer::cli {

// Where --log points: a file, or a PostgreSQL database.
struct LogTarget {
    enum class Kind { File, Database };
    Kind kind = Kind::File;
    // A database's connection text for libpq: the URI as given, or empty for `postgresql:` alone,
    // where libpq takes everything from the PG* variables and the service file.
    std::string conninfo;
};

// Reads --log's value: postgresql://... or postgres://... (a libpq connection URI), postgresql:
// or postgres: alone, or else a file. A URI that holds a password is refused, and so is anything
// else that starts with postgresql: or postgres:; the message says why, without the value.
std::variant<LogTarget, std::string> ReadLogTarget(std::string_view log);

// True when a connection URI carries a password: in its user part (user:password@), or as a
// password or sslpassword parameter, its name percent-encoded or not.
bool AddressHoldsPassword(std::string_view uri);

}  // namespace lunafer::cli
