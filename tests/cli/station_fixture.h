#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/log_file.h"
#include "cli/station/log_file_sink.h"
#include "cli/station/station.h"
#include "hid/device_events.h"
#include "tests/cli/cli_fixture.h"

namespace lunafer::cli::fixture {

// A log in memory; it can refuse records from the Nth on, as a full disk does. Safe to read from
// the test's thread while a station writes.
class MemoryLog final : public LogFile {
public:
    std::optional<std::string> AppendIfEmpty(std::string_view header) override {
        {
            const std::lock_guard lock(mutex);
            if (!text.empty()) {
                return std::nullopt;
            }
        }
        return Append(header);
    }
    std::optional<std::string> Append(std::string_view record) override {
        const std::lock_guard lock(mutex);
        if (failFrom && appends >= *failFrom) {
            return std::string("No space left on device");
        }
        ++appends;
        text += record;
        appended.notify_all();
        return std::nullopt;
    }
    std::vector<std::string> Lines() const {
        const std::lock_guard lock(mutex);
        return SplitLines(text);
    }
    // Waits until the log holds `count` lines, woken by each record; false once `bound` has passed.
    bool AwaitLines(std::size_t count, std::chrono::seconds bound) const {
        std::unique_lock lock(mutex);
        return appended.wait_for(lock, bound, [&] { return SplitLines(text).size() >= count; });
    }

    mutable std::mutex mutex;
    mutable std::condition_variable appended;
    std::string text;
    int appends = 0;
    std::optional<int> failFrom;
};

// The station's records in `log`, in the format its options ask for.
inline LogFileSink SinkOf(MemoryLog& log, const Options& options) {
    return LogFileSink(log, options.logPath.value_or("mem.csv"),
                       options.json ? LogFileSink::Format::JsonLines : LogFileSink::Format::Csv);
}

// Device events that the test queues, one a wait; waiting moves the fake clock.
class QueuedEvents final : public DeviceEvents {
public:
    explicit QueuedEvents(FakeClock& clock) : clock_(clock) {}
    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override {
        if (queue.empty()) {
            clock_.Sleep(ms);
        }
        if (queue.empty()) {
            return;
        }
        const DeviceChange event = queue.front();
        queue.pop_front();
        if (listener_) {
            listener_(event);
        }
    }
    std::deque<DeviceChange> queue;

private:
    FakeClock& clock_;
    Listener listener_;
};

// The "outcome" column of the CSV records in `lines` (the header skipped).
inline std::vector<std::string> CsvColumn(const std::vector<std::string>& lines, std::size_t column) {
    std::vector<std::string> values;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::size_t start = 0;
        bool quoted = false;
        std::size_t index = 0;
        std::string value;
        for (std::size_t at = 0; at <= lines[i].size(); ++at) {
            const char c = at < lines[i].size() ? lines[i][at] : ',';
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                if (index == column) {
                    value = lines[i].substr(start, at - start);
                    break;
                }
                ++index;
                start = at + 1;
            }
        }
        values.push_back(value);
    }
    return values;
}

}  // namespace lunafer::cli::fixture
