#include "cli/station/database_sink.h"

#include <algorithm>

#include "diag/log.h"

namespace lunafer::cli {
namespace {

std::string Records(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

// "1 record ... waits", "2 records ... wait".
std::string Wait(std::size_t count) {
    return count == 1 ? " waits" : " wait";
}

}  // namespace

DatabaseSink::DatabaseSink(RecordDatabase& database, SpoolFile& spool, Setup setup)
    : database_(database), spool_(spool), setup_(std::move(setup)), delayMs_(setup_.retry.firstMs) {}

DatabaseSink::~DatabaseSink() {
    Finish();
}

std::string DatabaseSink::Name() const {
    return "the spool " + setup_.spoolPath + " of the database " + setup_.database;
}

std::optional<std::string> DatabaseSink::Begin() {
    std::size_t count = 0;
    for (std::uint64_t offset = 0;;) {
        auto next = Next(offset);
        if (const auto* why = std::get_if<std::string>(&next)) {
            if (why->empty()) {
                break;  // the end
            }
            return "line " + std::to_string(count + 1) + " cannot be sent: " + *why +
                   ". Nothing was sent or changed: move the spool aside to start without it";
        }
        offset = std::get<0>(next).second;
        ++count;
    }
    {
        const std::lock_guard lock(mutex_);
        waiting_ = count;
        if (count > 0) {
            notices_.push_back(Records(count) + " of an earlier run" + Wait(count) + " in the spool " +
                               setup_.spoolPath + ": they go to the database " + setup_.database + " first.");
        }
    }
    diag::Debug(diag::Category::Station, [&] {
        return "records go to the database " + setup_.database + " through the spool " + setup_.spoolPath + " (" +
               Records(count) + " waiting)";
    });
    writer_ = std::thread([this] { Write(); });
    return std::nullopt;
}

std::string DatabaseSink::KeptLine(const StationRecord& record) {
    return SpoolLine(RowOf(record, setup_.station, RecordIdText(setup_.randomId())));
}

std::optional<std::string> DatabaseSink::Put(const StationRecord& record) {
    const std::string line = KeptLine(record);
    {
        const std::lock_guard lock(mutex_);
        if (std::optional<std::string> error = spool_.Append(line)) {
            return error;
        }
        ++waiting_;
    }
    wake_.notify_all();
    return std::nullopt;
}

std::size_t DatabaseSink::Waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

std::vector<std::string> DatabaseSink::TakeNotices() {
    const std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

void DatabaseSink::Finish() {
    if (!writer_.joinable()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        finishing_ = true;
        finishFailed_ = false;
        wake_.notify_all();
        done_.wait_for(lock, std::chrono::milliseconds(setup_.retry.finishMs),
                       [this] { return waiting_ == 0 || finishFailed_; });
        stopping_ = true;
    }
    database_.Interrupt();
    wake_.notify_all();
    writer_.join();
    database_.Disconnect();
}

std::variant<std::pair<DatabaseRow, std::uint64_t>, std::string> DatabaseSink::Next(std::uint64_t offset) {
    auto read = spool_.Read(offset);
    if (const auto* error = std::get_if<std::string>(&read)) {
        return "the spool cannot be read: " + *error;
    }
    const std::optional<SpoolFile::Line>& line = std::get<0>(read);
    if (!line) {
        return std::string();
    }
    auto row = RowOfSpoolLine(line->text);
    if (const auto* why = std::get_if<std::string>(&row)) {
        return "it is not a record (" + *why + ")";
    }
    return std::pair{std::get<DatabaseRow>(std::move(row)), line->next};
}

void DatabaseSink::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) {
            return;
        }
        if (waiting_ == 0 || (finishing_ && finishFailed_)) {
            wake_.wait(lock);
            continue;
        }
        if (failing_ && !finishing_ && std::chrono::steady_clock::now() < retryAt_) {
            wake_.wait_until(lock, retryAt_);
            continue;
        }
        const std::uint64_t offset = readOffset_;
        lock.unlock();
        // Reading the spool's front while the station appends is safe; only this thread empties it.
        auto next = Next(offset);
        std::optional<std::string> error;
        if (const auto* why = std::get_if<std::string>(&next)) {
            error = why->empty() ? "the spool ends before its last record" : *why;
        } else if (!database_.Connected()) {
            diag::Debug(diag::Category::Station, [&] { return "connecting to the database " + setup_.database; });
            error = database_.Connect();
        }
        if (!error) {
            error = database_.Insert(std::get<0>(next).first);
        }
        if (error) {
            database_.Disconnect();
        }
        lock.lock();
        if (error) {
            Failed(*error);
        } else {
            Sent(std::get<0>(next).second);
        }
    }
}

void DatabaseSink::Sent(std::uint64_t next) {
    readOffset_ = next;
    --waiting_;
    if (failing_) {
        failing_ = false;
        lastFailure_.clear();
        delayMs_ = setup_.retry.firstMs;
        notices_.push_back("The database " + setup_.database + " takes records again; " + Records(waiting_) + " still" +
                           Wait(waiting_) + " in the spool.");
    }
    if (waiting_ == 0) {
        if (std::optional<std::string> error = spool_.Clear()) {
            // Every record in it is in the database: another start sends them again, harmlessly.
            notices_.push_back("Could not empty the spool " + setup_.spoolPath + " once its records were sent: " +
                               *error + ". The next start sends them again; the database keeps each once.");
        } else {
            readOffset_ = 0;
        }
        done_.notify_all();
    }
}

void DatabaseSink::Failed(const std::string& why) {
    diag::Debug(diag::Category::Station, [&] { return "the database did not take a record: " + why; });
    if (!failing_ || why != lastFailure_) {
        notices_.push_back("The database " + setup_.database + " does not take the records: " + why + ". " +
                           Records(waiting_) + Wait(waiting_) + " in the spool " + setup_.spoolPath +
                           "; the station goes on and sends them when it answers.");
    }
    failing_ = true;
    lastFailure_ = why;
    retryAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_);
    delayMs_ = std::min(delayMs_ * 2, setup_.retry.maxMs);
    if (finishing_) {
        finishFailed_ = true;
        done_.notify_all();
    }
}

}  // namespace lunafer::cli
