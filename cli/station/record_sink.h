#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/station_record.h"

namespace lunafer::cli {

// Where the station's records go: the log file (LogFileSink) or a database through a spool on
// the disk (DatabaseSink). The station calls it from its own thread only.
class RecordSink {
public:
    virtual ~RecordSink() = default;

    // Before the first record (a new CSV log gets its header); why the records cannot go there,
    // otherwise.
    virtual std::optional<std::string> Begin() = 0;
    // Keeps one outcome on the disk before it returns, so that an outcome on the screen is never
    // lost; why it could not, otherwise.
    virtual std::optional<std::string> Put(const StationRecord& record) = 0;
    // What a failure names: "the log pairings.csv".
    virtual std::string Name() const = 0;
    // The record as a line of the sink's own file, ended: what the station writes on standard
    // error for an outcome that the file could not take, to be appended to it later.
    virtual std::string KeptLine(const StationRecord& record) = 0;

    // Where records wait for the database, when they go to one.
    virtual std::optional<std::string> SpoolPath() const { return std::nullopt; }
    // Records kept but not in the database yet.
    virtual std::size_t Waiting() const { return 0; }
    // What the user should hear since the last call (the database went away, or answers again),
    // each a whole line.
    virtual std::vector<std::string> TakeNotices() { return {}; }
    // At the end: a bounded last moment to send what waits; nothing is sent after it.
    virtual void Finish() {}
};

}  // namespace lunafer::cli
