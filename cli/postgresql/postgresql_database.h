#pragma once

#include <string>

#include "cli/postgresql/postgresql_connection.h"
#include "cli/report/record_source.h"
#include "cli/station/database_schema.h"
#include "cli/station/record_database.h"

namespace lunafer::cli::postgresql {

// The station's rows in a PostgreSQL database, through libpq: the tables checked (and made when
// neither is there) at each connection, under a lock so that stations that start together make
// them once; every row's values as parameters of the one insert statement.
class PostgresDatabase final : public RecordDatabase {
public:
    // `conninfo` as ReadLogTarget gives it; `shown` names the database in messages.
    PostgresDatabase(std::string conninfo, std::string shown)
        : conninfo_(std::move(conninfo)), shown_(std::move(shown)) {}

    std::optional<std::string> Connect() override;
    bool Connected() const override { return connection_.IsOpen(); }
    std::optional<std::string> Insert(const DatabaseRow& row) override;
    void Disconnect() override { connection_.Close(); }
    void Interrupt() override { connection_.Interrupt(); }

private:
    std::string conninfo_;
    std::string shown_;
    Connection connection_;
};

// What is there: whether each table is, and the version. Why it could not be found, otherwise.
std::variant<FoundSchema, std::string> FindSchema(Connection& connection);

// The report's records from the database: read, never written; the tables must be this program's.
class PostgresRecordSource final : public RecordSource {
public:
    PostgresRecordSource(std::string conninfo, std::string shown)
        : conninfo_(std::move(conninfo)), shown_(std::move(shown)) {}
    std::optional<std::string> Read(const ReportPeriod& period,
                                    const std::function<void(const ReportRecord&)>& each) override;
    std::optional<std::string> Notice() const override { return notice_; }

private:
    std::string conninfo_;
    std::string shown_;
    std::optional<std::string> notice_;
};

}  // namespace lunafer::cli::postgresql
