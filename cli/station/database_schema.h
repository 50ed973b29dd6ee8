#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lunafer::cli {

// The station's tables in the database (docs/DATABASE.md): one row per outcome in RECORD_TABLE,
// and in SCHEMA_TABLE the version of their layout. This program makes them when neither is
// there, writes to version SCHEMA_VERSION, and never changes a table it finds.
inline constexpr int SCHEMA_VERSION = 1;
inline constexpr std::string_view RECORD_TABLE = "lunafer_station_record";
inline constexpr std::string_view SCHEMA_TABLE = "lunafer_station_schema";

// What a connection finds before it writes: whether each table is there, and the schema table's
// versions, as the database gave them.
struct FoundSchema {
    bool schemaTable = false;
    bool recordTable = false;
    std::optional<std::string> version;  // the only row's version; none when there is not exactly one
};

enum class SchemaVerdict {
    Create,  // neither table: make both
    Use,     // this program's version
    Newer,   // a later program's layout: refused, never altered
    Foreign  // a table of that name that this program did not make, or one that was changed
};

SchemaVerdict CheckSchema(const FoundSchema& found);
// Why the database is not written to, for a Newer or Foreign verdict; `database` names it.
std::string SchemaRefusal(SchemaVerdict verdict, const FoundSchema& found, std::string_view database);

// The statements, with every value a parameter ($1, $2...): no text from a device or a user is
// ever part of them.
// Takes the lock that keeps stations that start together from making the tables twice; within a
// transaction, which holds it until its end.
std::string_view LockStatement();
// Whether each table is there (two booleans).
std::string_view FindTablesStatement();
std::string SelectVersionStatement();
std::string CreateStatements();
// One row's insert, its values $1 to $13 in the order of ROW_COLUMNS; a record whose id is there
// already (its commit's acknowledgement was lost and it was sent again) is left as it is.
std::string InsertStatement();
// The report's records: station, time (seconds since 1970), outcome, milliseconds; $1 and $2 the
// period's start and end in seconds since 1970 and $3 the station, each null for no bound.
std::string ReportStatement();

}  // namespace lunafer::cli
