#include "hid/record/recording_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "diag/log.h"
#include "hid/record/recording_line.h"

namespace lunafer::record {
namespace {

// One decimal is kept: 12340000 gives "12.3".
std::string Seconds(std::int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(us) / 1e6);
    return text;
}

}  // namespace

// The steady clock's epoch is arbitrary, so a single value means nothing; the writer uses only the
// difference from its start.
MicrosecondClock SteadyMicroseconds() {
    return [] {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

std::string ThisPlatform() {
#if defined(_WIN32)
    return "windows";
#elif defined(__linux__)
    return "linux";
#elif defined(__EMSCRIPTEN__)
    return "web";
#else
    return "other";
#endif
}

std::variant<std::unique_ptr<RecordingWriter>, std::string> RecordingWriter::Create(const std::filesystem::path& file,
                                                                                    const Header& header,
                                                                                    MicrosecondClock clock) {
    // What to do, where a file of the user's choice cannot be written.
    const std::string advice = " Give --record a file that may be written.";
    auto output = FileOutput::Create(file);
    if (const auto* error = std::get_if<std::string>(&output)) {
        return "Cannot write the recording " + file.string() + ": " + *error + "." + advice;
    }
    auto created =
        Create(std::move(std::get<std::unique_ptr<FileOutput>>(output)), file.string(), header, std::move(clock));
    if (auto* error = std::get_if<std::string>(&created)) {
        *error += advice;
    }
    return created;
}

std::variant<std::unique_ptr<RecordingWriter>, std::string> RecordingWriter::Create(
    std::unique_ptr<RecordingOutput> output, std::string name, const Header& header, MicrosecondClock clock) {
    std::unique_ptr<RecordingWriter> writer(
        new RecordingWriter(std::move(output), std::move(name), clock ? clock : SteadyMicroseconds()));
    writer->Write(
        "# Lunafer HID recording: the dongle's vendor interface only; one event a line.\n"
        "# See docs/RECORDING-FORMAT.md. Replay with --replay FILE.\n",
        0);
    writer->Append(0, header);
    if (!writer->good()) {
        return "Cannot write the recording " + writer->name_ + ": " + writer->failure_.value_or("") + ".";
    }
    return writer;
}

RecordingWriter::RecordingWriter(std::unique_ptr<RecordingOutput> out, std::string name, MicrosecondClock clock)
    : out_(std::move(out)), name_(std::move(name)), clock_(std::move(clock)), startUs_(clock_()) {}

void RecordingWriter::Write(std::string_view lines, std::int64_t offsetUs) {
    if (failure_) {
        return;
    }
    if (std::optional<std::string> why = out_->Append(lines, offsetUs)) {
        failure_ = *std::move(why);
        failedAtUs_ = offsetUs;
    }
}

std::int64_t RecordingWriter::NowUs() const {
    // A clock that steps back before the start gives 0, and a very long session stays at
    // MAX_OFFSET_US.
    return std::clamp<std::int64_t>(clock_() - startUs_, 0, MAX_OFFSET_US);
}

void RecordingWriter::Append(EventBody body) {
    Append(NowUs(), std::move(body));
}

void RecordingWriter::Append(std::int64_t offsetUs, EventBody body) {
    Append(offsetUs, 0, std::move(body));
}

void RecordingWriter::Append(std::int64_t offsetUs, std::uint32_t stream, EventBody body) {
    std::unique_lock lock(mutex_);
    const bool wasGood = !failure_;
    AppendLocked(offsetUs, stream, std::move(body));
    WarnOfFailure(lock, wasGood);
}

std::uint32_t RecordingWriter::AppendOpening(std::uint32_t stream, std::string path, OpenError error) {
    const std::int64_t now = NowUs();
    std::unique_lock lock(mutex_);
    const bool wasGood = !failure_;
    // Numbered under the lock that appends the line: the numbers follow the file's order.
    const std::uint32_t number = ++opens_;
    AppendLocked(now, stream, Opening{number, std::move(path), error});
    WarnOfFailure(lock, wasGood);
    return number;
}

void RecordingWriter::WarnOfFailure(std::unique_lock<std::mutex>& lock, bool wasGood) {
    if (!wasGood || !failure_) {
        return;
    }
    const std::string message = FailureText();
    lock.unlock();  // the sink may take its time
    diag::Warning(diag::Category::Record, message);
}

void RecordingWriter::AppendLocked(std::int64_t offsetUs, std::uint32_t stream, EventBody body) {
    if (failure_) {
        return;  // a file that failed once keeps no later line: it would have a gap
    }
    // Times never go back in a file, whatever order the stamps were taken in.
    lastUs_ = std::max(lastUs_, offsetUs);
    Write(FormatLine(Event{lastUs_, std::move(body), stream}) + "\n", lastUs_);
}

bool RecordingWriter::good() const {
    const std::lock_guard lock(mutex_);
    return !failure_;
}

std::optional<std::string> RecordingWriter::FailureMessage() const {
    const std::lock_guard lock(mutex_);
    if (!failure_) {
        return std::nullopt;
    }
    return FailureText();
}

// Expects the caller to hold mutex_. Locking here would deadlock, as the mutex is not recursive.
std::string RecordingWriter::FailureText() const {
    return "Could not write the recording " + name_ + ": " + failure_.value_or("") + ". It ends at " +
           Seconds(failedAtUs_) + " s; the rest of the session is not recorded.";
}

std::optional<std::string> RecordingWriter::ExitNotice() const {
    const std::lock_guard lock(mutex_);
    if (!failure_) {
        return std::nullopt;
    }
    return "The recording " + name_ + " is incomplete: it ends at " + Seconds(failedAtUs_) +
           " s, where it could not be written (" + *failure_ + ").";
}

}  // namespace lunafer::record
