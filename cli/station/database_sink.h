#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/station/database_row.h"
#include "cli/station/record_database.h"
#include "cli/station/record_sink.h"
#include "cli/station/spool_file.h"

namespace lunafer::cli {

// How the writer waits after a failed attempt: from `firstMs`, doubled each time up to `maxMs`;
// and how long the end waits for the last records.
struct RetryPolicy {
    int firstMs = 500;
    int maxMs = 10000;
    int finishMs = 5000;
};

// The records of a station that writes to a database. Put appends each to the spool (synced) and
// returns: the station never waits on the database. A writer thread of its own sends the spool's
// lines in order, each in its own transaction, and a line leaves the spool only after its insert
// has committed (the spool is emptied once every line in it has been). A crash between a commit
// and the spool's emptying sends the line again at the next start; its record id makes that
// harmless. When the database does not answer, records wait in the spool and are sent when it
// does, also by the next start.
class DatabaseSink final : public RecordSink {
public:
    struct Setup {
        std::string station;    // --station-name
        std::string database;   // the database as messages name it, without the password
        std::string spoolPath;  // as messages name it
        std::function<RecordIdBytes()> randomId;
        RetryPolicy retry = {};
    };

    DatabaseSink(RecordDatabase& database, SpoolFile& spool, Setup setup);
    ~DatabaseSink() override;
    DatabaseSink(const DatabaseSink&) = delete;
    DatabaseSink& operator=(const DatabaseSink&) = delete;

    // Counts what an earlier run left in the spool (each line must be a record), then starts the writer.
    std::optional<std::string> Begin() override;
    std::optional<std::string> Put(const StationRecord& record) override;
    std::string Name() const override;
    // Its spool line, with a record id of its own: appended to the spool, it is sent.
    std::string KeptLine(const StationRecord& record) override;
    std::optional<std::string> SpoolPath() const override { return setup_.spoolPath; }
    std::size_t Waiting() const override;
    std::vector<std::string> TakeNotices() override;
    void Finish() override;

private:
    using Time = std::chrono::steady_clock::time_point;
    void Write();
    // The row of the spool's line at `offset` and where the next line starts; why it cannot be
    // sent otherwise, or an empty text at the spool's end.
    std::variant<std::pair<DatabaseRow, std::uint64_t>, std::string> Next(std::uint64_t offset);
    void Failed(const std::string& why);  // with mutex_ held
    void Sent(std::uint64_t next);        // with mutex_ held

    RecordDatabase& database_;
    SpoolFile& spool_;
    Setup setup_;

    mutable std::mutex mutex_;      // guards what follows, and the spool's appends and emptying
    std::condition_variable wake_;  // the writer's: a record came, a retry is due, the end
    std::condition_variable done_;  // the end's: the spool was sent, or an attempt failed
    std::uint64_t readOffset_ = 0;  // the first line not sent yet
    std::size_t waiting_ = 0;
    bool failing_ = false;
    std::string lastFailure_;
    Time retryAt_{};
    int delayMs_ = 0;
    bool finishing_ = false;
    bool finishFailed_ = false;
    bool stopping_ = false;
    std::vector<std::string> notices_;
    std::thread writer_;
};

}  // namespace lunafer::cli
