#pragma once

#include <optional>
#include <string>

#include "cli/station/database_row.h"

namespace lunafer::cli {

// A database that takes the station's rows (the PostgreSQL adapter, cli/postgresql/). Its calls
// come from one thread, the station's writer, except Interrupt. Every failure is a message that
// says what the database or the link said, never the password.
class RecordDatabase {
public:
    virtual ~RecordDatabase() = default;
    // Connects, then checks the tables: makes them when neither is there, refuses a newer or a
    // foreign layout (SchemaVerdict) and never changes one.
    virtual std::optional<std::string> Connect() = 0;
    virtual bool Connected() const = 0;
    // Writes one row in its own transaction; success once it has committed, also when a row of
    // its record id was there already. A failure leaves the connection to be closed.
    virtual std::optional<std::string> Insert(const DatabaseRow& row) = 0;
    virtual void Disconnect() = 0;
    // From any thread: the call in progress ends at once, failed, and so does every later one.
    virtual void Interrupt() = 0;
};

}  // namespace lunafer::cli
