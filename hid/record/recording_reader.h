#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "hid/record/recording_event.h"

namespace lunafer::record {

// What is wrong with a recording, and on which line (1-based). In a replay, also where the
// program went another way than the recording, or where it reached a cut in the file (`cut`),
// past which the recording holds nothing to answer with.
struct ReadError {
    std::size_t line = 0;
    std::string message;
    bool cut = false;
};

struct NumberedEvent {
    std::size_t line = 0;
    Event event;
};
// The end of the file. A last line without a line end (the disk filled up, the program was
// killed while it wrote) is not read: the recording ends before it, cut at that line.
struct EndOfRecording {
    std::size_t cutLine = 0;  // the line without a line end, or 0
};
using ReadStep = std::variant<NumberedEvent, EndOfRecording, ReadError>;

// Reads a recording one event at a time and checks each line and the rules between lines: the
// V: line first, times that never go back, opens numbered 1, 2, 3..., reads and writes only on
// devices that opened, dongles' turns numbered as the station started them, each beginning with its
// open. After
// a cut (C:) only the lines themselves and their times are checked: what they refer to was left
// out. Holds at most one line in memory, however long the file's lines are; after an error it
// keeps returning that error. A byte-order mark before the first line is passed over.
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
    // The dongles' turns read so far: their marks run from 1 to this.
    std::uint32_t turns() const { return turns_; }

private:
    ReadStep Fail(std::string message);
    std::optional<std::string> CheckSequence(const Event& event);
    std::optional<std::string> CheckTurn(const Event& event);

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
    std::uint64_t listed_ = 0;     // the dongles the program's own listings found, counted each time
    std::vector<bool> turnsSeen_;  // by turn - 1: its first line has come
    std::uint32_t turns_ = 0;
    bool afterCut_ = false;
    std::optional<EndOfRecording> end_;
    std::optional<ReadError> error_;
};

// What a sound recording holds, as far as a replay needs to know before it starts.
struct RecordingSummary {
    std::uint32_t turns = 0;  // the dongles' turns (a station's recording)
};

// Reads the whole recording through; the first problem, or what it holds when it is sound.
std::variant<RecordingSummary, ReadError> ReadThrough(std::istream& in);
// The same, for a caller that only asks whether it is sound.
std::optional<ReadError> CheckRecording(std::istream& in);

}  // namespace lunafer::record
