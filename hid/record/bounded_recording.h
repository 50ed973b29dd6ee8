#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "hid/record/recording_output.h"

namespace lunafer::record {

// What the web page keeps of a session for "Save a recording": about 1.2 KB a second of polling,
// so its start (some 3 minutes: where a replay begins, with the connection and identification) and
// its last hour or so, whatever the time the tab stays open.
inline constexpr std::size_t SESSION_HEAD_BYTES = std::size_t{256} << 10;
inline constexpr std::size_t SESSION_TAIL_BYTES = std::size_t{4} << 20;

// A recording kept in memory within bounds: the first lines up to `headBytes`, then the latest
// lines up to `tailBytes`, the older ones of those left out as newer ones come. Its text has a C:
// line where lines were left out, saying how many and from when (docs/RECORDING-FORMAT.md): a
// replay plays the start and stops there, saying so. Used from the thread that records.
class BoundedRecording final : public RecordingOutput {
public:
    BoundedRecording(std::size_t headBytes = SESSION_HEAD_BYTES, std::size_t tailBytes = SESSION_TAIL_BYTES)
        : headBytes_(headBytes), tailBytes_(tailBytes) {}

    std::optional<std::string> Append(std::string_view lines, std::int64_t offsetUs) override;

    // The recording as a file holds it.
    std::string Text() const;
    // The bytes of recording kept, and the lines left out so far.
    std::size_t KeptBytes() const { return head_.size() + tailSize_; }
    std::uint64_t LinesLeftOut() const { return leftOut_; }

private:
    struct Line {
        std::int64_t offsetUs;
        std::string text;
    };

    std::size_t headBytes_;
    std::size_t tailBytes_;
    std::string head_;
    bool headFull_ = false;
    std::deque<Line> tail_;
    std::size_t tailSize_ = 0;
    std::uint64_t leftOut_ = 0;
    std::int64_t leftOutFromUs_ = 0;  // the time of the first line left out
};

}  // namespace lunafer::record
