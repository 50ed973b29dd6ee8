#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "hid/record/recording_event.h"
#include "hid/record/recording_output.h"

namespace lunafer::record {

// Microseconds on a monotonic scale.
using MicrosecondClock = std::function<std::int64_t()>;
MicrosecondClock SteadyMicroseconds();

// Appends events to a recording file, each as one whole line, written through at once: a crash or
// a pulled plug loses at most the line being written, and a line cut short by a full disk is taken
// back out. Times are offsets from the writer's creation. Safe to share between threads: each line
// is appended whole, under a lock.
class RecordingWriter {
public:
    // Creates (or replaces) the file and writes its header; the error says why it could not.
    static std::variant<std::unique_ptr<RecordingWriter>, std::string> Create(const std::filesystem::path& file,
                                                                              const Header& header,
                                                                              MicrosecondClock clock = {});
    // The same into another output; `name` is how its messages name it.
    static std::variant<std::unique_ptr<RecordingWriter>, std::string> Create(std::unique_ptr<RecordingOutput> output,
                                                                              std::string name, const Header& header,
                                                                              MicrosecondClock clock = {});

    std::int64_t NowUs() const;
    // Stamps the event with `offsetUs` (or now) and appends its line.
    void Append(EventBody body);
    void Append(std::int64_t offsetUs, EventBody body);
    void Append(std::int64_t offsetUs, std::uint32_t stream, EventBody body);
    // Numbers the open (1, 2, 3... in the order of the file) and appends its line; the number.
    std::uint32_t AppendOpening(std::uint32_t stream, std::string path, OpenError error);

    // False once a line could not be written (the disk is full, the file went away); nothing more
    // is written then.
    bool good() const;
    // The first line that could not be written is a warning of lunafer.record, FailureMessage().
    // What went wrong, naming the file: at the moment it happened, and again when the program ends.
    std::optional<std::string> FailureMessage() const;
    std::optional<std::string> ExitNotice() const;

private:
    RecordingWriter(std::unique_ptr<RecordingOutput> out, std::string name, MicrosecondClock clock);
    void Write(std::string_view lines, std::int64_t offsetUs);
    void AppendLocked(std::int64_t offsetUs, std::uint32_t stream, EventBody body);
    void WarnOfFailure(std::unique_lock<std::mutex>& lock, bool wasGood);
    std::string FailureText() const;

    mutable std::mutex mutex_;
    std::unique_ptr<RecordingOutput> out_;
    std::string name_;  // the file, as the user named it
    MicrosecondClock clock_;
    std::int64_t startUs_ = 0;
    std::int64_t lastUs_ = 0;
    std::uint32_t opens_ = 0;
    std::optional<std::string> failure_;  // why the first line that failed could not be written
    std::int64_t failedAtUs_ = 0;
};

// The platform name a header gives for this build.
std::string ThisPlatform();

}  // namespace lunafer::record
