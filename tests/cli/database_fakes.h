#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "cli/station/record_database.h"
#include "cli/station/spool_file.h"

namespace lunafer::cli::fixture {

// A database in memory that keeps each record id once, as the unique key does. It can be away,
// lose the acknowledgement of a commit, or hang until it is interrupted.
class FakeDatabase final : public RecordDatabase {
public:
    std::optional<std::string> Connect() override {
        const std::lock_guard lock(mutex);
        ++connects;
        if (away) {
            return std::string("could not connect to server: Connection refused");
        }
        connected = true;
        return std::nullopt;
    }
    bool Connected() const override {
        const std::lock_guard lock(mutex);
        return connected;
    }
    std::optional<std::string> Insert(const DatabaseRow& row) override {
        std::unique_lock lock(mutex);
        ++inserts;
        if (hang) {
            interruptedWait.wait(lock, [this] { return interrupted.load(); });
            return std::string("interrupted");
        }
        if (away || !connected) {
            connected = false;
            return std::string("server closed the connection unexpectedly");
        }
        bool known = false;
        for (const DatabaseRow& kept : rows) {
            known = known || kept["record_id"] == row["record_id"];
        }
        if (!known) {
            rows.push_back(row);
        }
        if (loseAcknowledgements > 0) {
            --loseAcknowledgements;  // committed, but the answer never came
            connected = false;
            return std::string("server closed the connection unexpectedly");
        }
        return std::nullopt;
    }
    void Disconnect() override {
        const std::lock_guard lock(mutex);
        connected = false;
    }
    void Interrupt() override {
        const std::lock_guard lock(mutex);
        interrupted = true;
        interruptedWait.notify_all();
    }

    std::vector<DatabaseRow> Rows() const {
        const std::lock_guard lock(mutex);
        return rows;
    }
    void SetAway(bool value) {
        const std::lock_guard lock(mutex);
        away = value;
    }

    mutable std::mutex mutex;
    std::condition_variable interruptedWait;
    std::vector<DatabaseRow> rows;
    bool connected = false;
    bool away = false;
    bool hang = false;
    int loseAcknowledgements = 0;
    int connects = 0;
    int inserts = 0;
    std::atomic<bool> interrupted{false};
};

// A spool in memory; it can refuse appends, as a full disk does.
class MemorySpool final : public SpoolFile {
public:
    std::optional<std::string> Append(std::string_view line) override {
        const std::lock_guard lock(mutex);
        if (full) {
            return std::string("No space left on device");
        }
        text += line;
        return std::nullopt;
    }
    std::variant<std::optional<Line>, std::string> Read(std::uint64_t offset) override {
        const std::lock_guard lock(mutex);
        if (offset >= text.size()) {
            return std::optional<Line>();
        }
        const std::size_t end = text.find('\n', offset);
        if (end == std::string::npos) {
            return std::string("its last line has no line end");
        }
        return std::optional<Line>(Line{text.substr(offset, end - offset), end + 1});
    }
    std::optional<std::string> Clear() override {
        const std::lock_guard lock(mutex);
        text.clear();
        ++clears;
        return std::nullopt;
    }
    std::string Text() const {
        const std::lock_guard lock(mutex);
        return text;
    }

    mutable std::mutex mutex;
    std::string text;
    bool full = false;
    int clears = 0;
};

}  // namespace lunafer::cli::fixture
