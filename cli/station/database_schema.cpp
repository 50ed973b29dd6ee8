#include "cli/station/database_schema.h"

#include <charconv>

#include "cli/station/database_row.h"

namespace lunafer::cli {

SchemaVerdict CheckSchema(const FoundSchema& found) {
    if (!found.schemaTable && !found.recordTable) {
        return SchemaVerdict::Create;
    }
    if (!found.schemaTable || !found.recordTable || !found.version) {
        return SchemaVerdict::Foreign;
    }
    int version = 0;
    const std::string& text = *found.version;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (error != std::errc() || end != text.data() + text.size() || version < 1) {
        return SchemaVerdict::Foreign;
    }
    return version == SCHEMA_VERSION  ? SchemaVerdict::Use
           : version > SCHEMA_VERSION ? SchemaVerdict::Newer
                                      : SchemaVerdict::Foreign;
}

std::string SchemaRefusal(SchemaVerdict verdict, const FoundSchema& found, std::string_view database) {
    const std::string tables = std::string(RECORD_TABLE) + " and " + std::string(SCHEMA_TABLE);
    if (verdict == SchemaVerdict::Newer) {
        return "the database " + std::string(database) + " holds the station's tables in schema version " +
               found.version.value_or("?") + ", newer than this lunaferctl's " + std::to_string(SCHEMA_VERSION) +
               ", which does not write to them and never changes them: update lunaferctl on this station";
    }
    return "the database " + std::string(database) + " has tables named " + tables +
           " that are not a lunaferctl station's (one is missing, or " + std::string(SCHEMA_TABLE) +
           " does not hold one version); they are left as they are: give another database, or move them aside";
}

std::string_view LockStatement() {
    return "SELECT pg_advisory_xact_lock(hashtext('lunafer_station_record'))";
}

std::string_view FindTablesStatement() {
    return "SELECT to_regclass('lunafer_station_schema') IS NOT NULL, to_regclass('lunafer_station_record') IS NOT "
           "NULL";
}

std::string SelectVersionStatement() {
    return "SELECT version FROM " + std::string(SCHEMA_TABLE);
}

std::string CreateStatements() {
    const std::string version = std::to_string(SCHEMA_VERSION);
    return "CREATE TABLE " + std::string(SCHEMA_TABLE) +
           " (version integer NOT NULL);\n"
           "INSERT INTO " +
           std::string(SCHEMA_TABLE) + " (version) VALUES (" + version +
           ");\n"
           "CREATE TABLE " +
           std::string(RECORD_TABLE) +
           " (\n"
           "    record_id uuid PRIMARY KEY,\n"
           "    arrival bigint GENERATED ALWAYS AS IDENTITY UNIQUE,\n"
           "    received timestamptz NOT NULL DEFAULT now(),\n"
           "    station text NOT NULL,\n"
           "    time timestamptz NOT NULL,\n"
           "    path text NOT NULL,\n"
           "    info1 text,\n"
           "    info2 text,\n"
           "    outcome text NOT NULL,\n"
           "    dongle_par1 text,\n"
           "    dongle_par2 text,\n"
           "    keyboard_par1 text,\n"
           "    keyboard_par2 text,\n"
           "    seconds numeric(12, 3) NOT NULL,\n"
           "    detail text\n"
           ");\n"
           "CREATE INDEX lunafer_station_record_by_station_time ON " +
           std::string(RECORD_TABLE) +
           " (station, time);\n"
           "COMMENT ON TABLE " +
           std::string(RECORD_TABLE) + " IS 'lunaferctl station: one row per outcome, schema version " + version +
           "';\n";
}

std::string InsertStatement() {
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < ROW_COLUMNS.size(); ++i) {
        columns += (i == 0 ? "" : ", ") + std::string(ROW_COLUMNS[i]);
        values += (i == 0 ? "$" : ", $") + std::to_string(i + 1);
    }
    return "INSERT INTO " + std::string(RECORD_TABLE) + " (" + columns + ") VALUES (" + values +
           ") ON CONFLICT (record_id) DO NOTHING";
}

std::string ReportStatement() {
    return "SELECT station, extract(epoch FROM time)::bigint, outcome, (seconds * 1000)::bigint FROM " +
           std::string(RECORD_TABLE) +
           " WHERE ($1::bigint IS NULL OR time >= to_timestamp($1::bigint))"
           " AND ($2::bigint IS NULL OR time < to_timestamp($2::bigint))"
           " AND ($3::text IS NULL OR station = $3::text) ORDER BY arrival";
}

}  // namespace lunafer::cli
