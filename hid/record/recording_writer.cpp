#include "hid/record/recording_writer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "hid/record/recording_line.h"

namespace lunafer::record {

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
#else
    return "other";
#endif
}

std::variant<std::unique_ptr<RecordingWriter>, std::string> RecordingWriter::Create(const std::filesystem::path& file,
                                                                                    const Header& header,
                                                                                    MicrosecondClock clock) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        const std::error_code why(errno, std::generic_category());
        return "Cannot write the recording " + file.string() + ": " + why.message() + ".";
    }
    std::unique_ptr<RecordingWriter> writer(new RecordingWriter(std::move(out), clock ? clock : SteadyMicroseconds()));
    writer->out_ << "# Lunafer HID recording: the dongle's vendor interface only; one event a line.\n"
                    "# See docs/RECORDING-FORMAT.md. Replay with --replay FILE.\n";
    writer->Append(0, header);
    if (!writer->good()) {
        return "Cannot write the recording " + file.string() + ".";
    }
    return writer;
}

RecordingWriter::RecordingWriter(std::ofstream out, MicrosecondClock clock)
    : out_(std::move(out)), clock_(std::move(clock)), startUs_(clock_()) {}

std::int64_t RecordingWriter::NowUs() const {
    return std::clamp<std::int64_t>(clock_() - startUs_, 0, MAX_OFFSET_US);
}

void RecordingWriter::Append(EventBody body) {
    Append(NowUs(), std::move(body));
}

void RecordingWriter::Append(std::int64_t offsetUs, EventBody body) {
    // Times never go back in a file, whatever order the stamps were taken in.
    lastUs_ = std::max(lastUs_, offsetUs);
    const std::string line = FormatLine(Event{lastUs_, std::move(body)}) + "\n";
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    good_ = good_ && static_cast<bool>(out_);
}

}  // namespace lunafer::record
