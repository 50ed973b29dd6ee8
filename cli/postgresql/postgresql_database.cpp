#include "cli/postgresql/postgresql_database.h"

#include <charconv>

#include "diag/log.h"

namespace lunafer::cli::postgresql {
namespace {

const Libpq& Pq() {
    return LoadedLibpq();
}

std::optional<std::int64_t> WholeNumber(const char* text) {
    std::int64_t value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && !view.empty()
               ? std::optional<std::int64_t>(value)
               : std::nullopt;
}

std::optional<std::string> Failed(const std::variant<Result, std::string>& run) {
    if (const auto* why = std::get_if<std::string>(&run)) {
        return *why;
    }
    return std::nullopt;
}

}  // namespace

std::variant<FoundSchema, std::string> FindSchema(Connection& connection) {
    auto tables = connection.Run(FindTablesStatement());
    if (const auto* why = std::get_if<std::string>(&tables)) {
        return *why;
    }
    const PGresult* found = std::get<Result>(tables).get();
    if (Pq().PQntuples(found) != 1 || Pq().PQnfields(found) != 2) {
        return std::string("the database's answer about its tables cannot be read");
    }
    FoundSchema schema;
    schema.schemaTable = std::string_view(Pq().PQgetvalue(found, 0, 0)) == "t";
    schema.recordTable = std::string_view(Pq().PQgetvalue(found, 0, 1)) == "t";
    if (schema.schemaTable) {
        auto versions = connection.Run(SelectVersionStatement());
        if (const auto* why = std::get_if<std::string>(&versions)) {
            return *why;
        }
        const PGresult* rows = std::get<Result>(versions).get();
        if (Pq().PQntuples(rows) == 1 && Pq().PQnfields(rows) == 1 && Pq().PQgetisnull(rows, 0, 0) == 0) {
            schema.version = Pq().PQgetvalue(rows, 0, 0);
        }
    }
    return schema;
}

std::optional<std::string> PostgresDatabase::Connect() {
    if (std::optional<std::string> error = connection_.Open(conninfo_)) {
        return error;
    }
    // In one transaction, under a lock: of stations that start together, one makes the tables.
    std::optional<std::string> error = Failed(connection_.Run("BEGIN"));
    if (!error) {
        error = Failed(connection_.Run(LockStatement()));
    }
    std::optional<FoundSchema> schema;
    if (!error) {
        auto found = FindSchema(connection_);
        if (const auto* why = std::get_if<std::string>(&found)) {
            error = *why;
        } else {
            schema = std::get<FoundSchema>(found);
        }
    }
    if (schema) {
        const SchemaVerdict verdict = CheckSchema(*schema);
        if (verdict == SchemaVerdict::Create) {
            error = Failed(connection_.Run(CreateStatements()));
            if (!error) {
                diag::Debug(diag::Category::Station, [this] {
                    return "made the tables lunafer_station_record and lunafer_station_schema in " + shown_;
                });
            }
        } else if (verdict != SchemaVerdict::Use) {
            error = SchemaRefusal(verdict, *schema, shown_);
        }
    }
    if (!error) {
        error = Failed(connection_.Run("COMMIT"));
    }
    if (error) {
        connection_.Close();
    }
    return error;
}

std::optional<std::string> PostgresDatabase::Insert(const DatabaseRow& row) {
    static const std::string insert = InsertStatement();
    const Connection::Params params(row.values.begin(), row.values.end());
    return Failed(connection_.Run(insert, params));
}

std::optional<std::string> PostgresRecordSource::Read(const ReportPeriod& period,
                                                      const std::function<void(const ReportRecord&)>& each) {
    Connection connection;
    if (std::optional<std::string> error = connection.Open(conninfo_)) {
        return "the database " + shown_ + " cannot be reached: " + *error;
    }
    auto found = FindSchema(connection);
    if (const auto* why = std::get_if<std::string>(&found)) {
        return "the database " + shown_ + " could not be read: " + *why;
    }
    const FoundSchema& schema = std::get<FoundSchema>(found);
    const SchemaVerdict verdict = CheckSchema(schema);
    if (verdict == SchemaVerdict::Create) {
        return "the database " + shown_ + " holds no station's records (it has no table " + std::string(RECORD_TABLE) +
               ")";
    }
    if (verdict != SchemaVerdict::Use) {
        return SchemaRefusal(verdict, schema, shown_);
    }
    const auto bound = [](const std::optional<std::int64_t>& s) {
        return s ? std::optional<std::string>(std::to_string(*s)) : std::nullopt;
    };
    std::size_t unreadable = 0;
    std::optional<std::string> error = connection.RunRows(
        ReportStatement(), {bound(period.sinceS), bound(period.untilS), period.station}, [&](const PGresult& row) {
            const std::optional<std::int64_t> timeS = WholeNumber(Pq().PQgetvalue(&row, 0, 1));
            const std::optional<StationResult> result = StationResultOfName(Pq().PQgetvalue(&row, 0, 2));
            const std::optional<std::int64_t> ms = WholeNumber(Pq().PQgetvalue(&row, 0, 3));
            if (!timeS || !result || !ms) {
                ++unreadable;
                return;
            }
            each(ReportRecord{Pq().PQgetvalue(&row, 0, 0), *timeS, *result, *ms});
        });
    if (error) {
        return "the records of the database " + shown_ + " could not be read: " + *error;
    }
    if (unreadable > 0) {
        notice_ = std::to_string(unreadable) + " rows of the database " + shown_ +
                  " have an outcome this lunaferctl does not know: they are not in the report.";
    }
    return std::nullopt;
}

}  // namespace lunafer::cli::postgresql
