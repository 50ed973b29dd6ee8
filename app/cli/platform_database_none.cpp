#include "app/cli/platform_database.h"

namespace lunafer::cli {
namespace {

constexpr const char* NO_CLIENT =
    "This lunaferctl has no PostgreSQL client (no libpq is built into it on this platform), so --log cannot "
    "name a database here. Log to a CSV or JSON-lines file instead, or write to the database from a Linux "
    "station.";

}  // namespace

std::variant<PlatformDatabase, std::string> OpenPlatformDatabase(const std::string& /*conninfo*/) {
    return std::string(NO_CLIENT);
}

std::variant<std::unique_ptr<RecordSource>, std::string> OpenPlatformRecordSource(const std::string& /*conninfo*/) {
    return std::string(NO_CLIENT);
}

}  // namespace lunafer::cli
