#pragma once

#include <memory>
#include <string>
#include <variant>

#include "cli/report/record_source.h"
#include "cli/station/record_database.h"

namespace lunafer::cli {

// The database --log names, as this build reaches it: PostgreSQL through libpq on Linux
// (platform_database_postgresql.cpp); none on Windows, where no libpq is built in
// (platform_database_none.cpp). Nothing connects before the first record or the report.
struct PlatformDatabase {
    std::string shown;     // the database as messages name it, never with a password
    std::string identity;  // what tells it from another: the spool's name is made of it
    std::unique_ptr<RecordDatabase> database;
};

// `conninfo` as ReadLogTarget gives it. Why it cannot be used, otherwise: a usage error.
std::variant<PlatformDatabase, std::string> OpenPlatformDatabase(const std::string& conninfo);
std::variant<std::unique_ptr<RecordSource>, std::string> OpenPlatformRecordSource(const std::string& conninfo);

}  // namespace lunafer::cli
