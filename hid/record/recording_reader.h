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
    // Reads on from the middle of a file that has been read through once already (`in` stands
    // after line `line` of a file of format `version`): each line is still checked, the rules
    // between lines are not.
    struct Resumed {
        std::size_t line = 0;
        std::uint64_t bytes = 0;
        int version = RECORDING_FORMAT_VERSION;
    };
    RecordingReader(std::istream& in, Resumed at);

    ReadStep Next();
    // A resumed reader for one conversation: the other conversations' lines are passed over
    // without being read into events.
    void OnlyStream(std::uint32_t stream) { only_ = stream; }
    // Where the last line read ends: its number and the bytes up to its end.
    Resumed position() const { return {line_, bytes_, version_}; }

private:
    ReadStep Fail(std::string message);
    std::optional<std::string> CheckSequence(const Event& event);

    std::istream& in_;
    std::size_t line_ = 0;
    std::uint64_t bytes_ = 0;
    bool headerSeen_ = false;
    bool resumed_ = false;
    std::optional<std::uint32_t> only_;
    int version_ = RECORDING_FORMAT_VERSION;
    std::int64_t lastOffsetUs_ = 0;
    std::uint32_t opens_ = 0;
    // By device number - 1, one entry per O: line present in the file: 0 for a failed open, else
    // the stream it was opened in, plus 1.
    std::vector<std::uint32_t> opened_;
    std::optional<ReadError> error_;
};

// Reads the whole recording through; the first problem, or nothing when it is sound.
std::optional<ReadError> CheckRecording(std::istream& in);

}  // namespace lunafer::record
