#include "app/cli/platform_database.h"
#include "app/cli/platform_spool_file.h"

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

// Without a database there is nothing to spool.
std::variant<OpenedSpool, std::string> OpenSpoolFile(const std::string& /*path*/) {
    return std::string(NO_CLIENT);
}

}  // namespace lunafer::cli
