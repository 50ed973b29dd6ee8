#include "cli/platform/open_spool_file.h"

namespace lunafer::cli {

// A Windows lunaferctl has no database client (app/cli/platform_database_none.cpp), so no station
// here writes to a database, and nothing waits for one.
std::variant<OpenedSpool, std::string> OpenSpoolFile(const std::string& /*path*/) {
    return std::string("records wait for a database only where lunaferctl has a PostgreSQL client (Linux)");
}

}  // namespace lunafer::cli
