/*
 * Writes a recording as text, one event a line. Create opens the file, puts two comment lines and
 * the header in it, and hands over a writer only if all of that was written. The public appends
 * end in AppendLocked, which runs under the mutex, keeps the times from going back and flushes.
 * The first failed write sets failure_, and from then on lines are dropped; TellFailure passes
 * that one change on to the handler, after letting go of the lock.
 */
#include "hid/record/recording_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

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
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        // Read at once, before another library call can overwrite errno.
        const std::error_code why(errno, std::generic_category());
        return "Cannot write the recording " + file.string() + ": " + why.message() + ".";
    }
    // The constructor is private, so make_unique cannot reach it. An empty clock falls back to the
    // steady one.
    std::unique_ptr<RecordingWriter> writer(
        new RecordingWriter(std::move(out), file.string(), clock ? clock : SteadyMicroseconds()));
    // These lines bypass AppendLocked, but the stream stays failed after an error, so the check
    // after the header's append catches a failure here too.
    writer->out_ << "# Lunafer HID recording: the dongle's vendor interface only; one event a line.\n"
                    "# See docs/RECORDING-FORMAT.md. Replay with --replay FILE.\n";
    writer->Append(0, header);
    if (!writer->good()) {
        return "Cannot write the recording " + file.string() + ": " + writer->failure_.value_or("") + ".";
    }
    return writer;
}

// startUs_ calls clock_, so clock_ must stay declared before it in the class: members are
// initialised in the order of their declaration.
RecordingWriter::RecordingWriter(std::ofstream out, std::string name, MicrosecondClock clock)
    : out_(std::move(out)), name_(std::move(name)), clock_(std::move(clock)), startUs_(clock_()) {}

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
    // Taken before the append, so that TellFailure can tell the line that failed from the calls
    // after it.
    const bool wasGood = !failure_;
    AppendLocked(offsetUs, stream, std::move(body));
    TellFailure(lock, wasGood);
}

std::uint32_t RecordingWriter::AppendOpening(std::uint32_t stream, std::string path, OpenError error) {
    // Stamped before waiting for the lock, so a later stamp may reach the file first; AppendLocked
    // evens that out.
    const std::int64_t now = NowUs();
    std::unique_lock lock(mutex_);
    const bool wasGood = !failure_;
    // Numbered under the lock that appends the line: the numbers follow the file's order.
    const std::uint32_t number = ++opens_;
    // A number is used up and returned even when the open failed or the line is dropped.
    AppendLocked(now, stream, Opening{number, std::move(path), error});
    TellFailure(lock, wasGood);
    return number;
}

// Called with the lock held. When it calls the handler, it returns with the lock released, so the
// caller must not touch guarded state afterwards.
void RecordingWriter::TellFailure(std::unique_lock<std::mutex>& lock, bool wasGood) {
    if (!wasGood || !failure_ || !onFailure_) {
        return;
    }
    // Handler and text are copied under the lock: once it is released, another thread may replace
    // onFailure_.
    const auto handler = onFailure_;
    const std::string message = FailureText();
    lock.unlock();  // the handler may take its time, or ask the writer
    handler(message);
}

void RecordingWriter::AppendLocked(std::int64_t offsetUs, std::uint32_t stream, EventBody body) {
    if (failure_) {
        return;  // a file that failed once keeps no later line: it would have a gap
    }
    // Times never go back in a file, whatever order the stamps were taken in.
    lastUs_ = std::max(lastUs_, offsetUs);
    // With lastUs_ at 5000, an event stamped 4200 is written as 5000.
    const std::string line = FormatLine(Event{lastUs_, std::move(body), stream}) + "\n";
    // Cleared so that an old error is not taken for this one; if it is still 0 after a failure,
    // the general text is used.
    errno = 0;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    if (!out_) {
        const int why = errno;
        failure_ = why != 0 ? std::error_code(why, std::generic_category()).message() : "the write failed";
        failedAtUs_ = lastUs_;
    }
}

bool RecordingWriter::good() const {
    const std::lock_guard lock(mutex_);
    return !failure_;
}

void RecordingWriter::SetFailureHandler(std::function<void(const std::string& message)> handler) {
    const std::lock_guard lock(mutex_);
    onFailure_ = std::move(handler);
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
