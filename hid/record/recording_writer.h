#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "hid/record/recording_event.h"

namespace lunafer::record {

// Microseconds on a monotonic scale.
using MicrosecondClock = std::function<std::int64_t()>;
MicrosecondClock SteadyMicroseconds();

// Appends events to a recording file, each as one whole line, flushed at once: a crash or a
// pulled plug loses at most the line being written. Times are offsets from the writer's creation.
class RecordingWriter {
public:
    // Creates (or replaces) the file and writes its header; the error says why it could not.
    static std::variant<std::unique_ptr<RecordingWriter>, std::string> Create(const std::filesystem::path& file,
                                                                              const Header& header,
                                                                              MicrosecondClock clock = {});

    std::int64_t NowUs() const;
    // Stamps the event with `offsetUs` (or now) and appends its line.
    void Append(EventBody body);
    void Append(std::int64_t offsetUs, EventBody body);
    // False once a line could not be written (the disk is full, the file went away).
    bool good() const { return good_; }

private:
    RecordingWriter(std::ofstream out, MicrosecondClock clock);

    std::ofstream out_;
    MicrosecondClock clock_;
    std::int64_t startUs_ = 0;
    std::int64_t lastUs_ = 0;
    bool good_ = true;
};

// The platform name a header gives for this build.
std::string ThisPlatform();

}  // namespace lunafer::record
