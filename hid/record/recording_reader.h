#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "hid/record/recording_event.h"

namespace lunafer::record {

// What is wrong with a recording, and on which line (1-based).
struct ReadError {
    std::size_t line = 0;
    std::string message;
};

struct NumberedEvent {
    std::size_t line = 0;
    Event event;
};
struct EndOfRecording {};
using ReadStep = std::variant<NumberedEvent, EndOfRecording, ReadError>;

// Reads a recording one event at a time and checks each line and the rules between lines: the
// V: line first, times that never go back, opens numbered 1, 2, 3..., reads and writes only on
// devices that opened. Holds at most one line in memory, however long the file's lines are; after
// an error it keeps returning that error.
class RecordingReader {
public:
    explicit RecordingReader(std::istream& in) : in_(in) {}

    ReadStep Next();

private:
    ReadStep Fail(std::string message);
    std::optional<std::string> CheckSequence(const Event& event);

    std::istream& in_;
    std::size_t line_ = 0;
    std::uint64_t bytes_ = 0;
    bool headerSeen_ = false;
    std::int64_t lastOffsetUs_ = 0;
    std::uint32_t opens_ = 0;
    std::vector<bool> opened_;  // by device number - 1; one entry per O: line present in the file
    std::optional<ReadError> error_;
};

// Reads the whole recording through; the first problem, or nothing when it is sound.
std::optional<ReadError> CheckRecording(std::istream& in);

}  // namespace lunafer::record
