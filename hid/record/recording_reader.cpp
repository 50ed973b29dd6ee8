/*
 * Reads a recording from a stream one line at a time and returns numbered events, the end, or an
 * error. Next collects the bytes of a line, lets ParseLine decode it and then has CheckSequence
 * compare the event with those before it. A resumed reader starts partway through with the line,
 * byte count and version it is given, skips the sequence check and can pass over lines of other
 * streams. CheckRecording runs an ordinary reader over the whole input.
 */
#include "hid/record/recording_reader.h"

#include "hid/record/recording_line.h"

namespace lunafer::record {

// Line and byte counts carry on from the earlier position, so messages name the right line and the
// size limit still covers the whole recording.
RecordingReader::RecordingReader(std::istream& in, Resumed at)
    : in_(in), line_(at.line), bytes_(at.bytes), headerSeen_(true), resumed_(true), version_(at.version) {}

ReadStep RecordingReader::Fail(std::string message) {
    // The stored error is final: later calls to Next return it again without reading further.
    error_ = ReadError{line_, std::move(message)};
    return *error_;
}

ReadStep RecordingReader::Next() {
    while (!error_) {
        std::string text;
        bool overlong = false;
        bool ended = false;
        std::istream::int_type c = 0;
        while ((c = in_.get()) != std::istream::traits_type::eof()) {
            // Counted before the byte is kept. The current line has not been counted yet, hence
            // the step of line_ before failing.
            if (++bytes_ > MAX_RECORDING_BYTES) {
                ++line_;
                return Fail("the recording is longer than " + std::to_string(MAX_RECORDING_BYTES >> 20) + " MiB");
            }
            if (c == '\n') {
                ended = true;
                break;
            }
            // Lets in one byte beyond the limit, leaving room for a '\r' that ParseLine removes
            // before its own length check.
            if (text.size() <= MAX_LINE_LENGTH) {
                text += static_cast<char>(c);
            } else {
                overlong = true;  // read on to the line's end without keeping it
            }
        }
        // Nothing was read after the last line end, so this is a proper end, unless no header ever
        // came, as in an empty input.
        if (!ended && text.empty() && !overlong) {
            if (!headerSeen_) {
                ++line_;
                return Fail("this is not a Lunafer recording: it has no V: line");
            }
            return EndOfRecording{};
        }
        ++line_;
        if (overlong) {
            return Fail("the line is longer than " + std::to_string(MAX_LINE_LENGTH) + " bytes");
        }
        if (!ended) {
            return Fail("the last line is cut off (it has no line end); remove it to replay the rest");
        }
        // Done before parsing, so skipped lines cost little and are not checked, but they still
        // count towards line_.
        if (resumed_ && only_ && MarkedStream(text) != *only_) {
            continue;
        }
        ParsedLine parsed = ParseLine(text);
        if (const auto* bad = std::get_if<LineError>(&parsed)) {
            return Fail(bad->message);
        }
        if (std::holds_alternative<Blank>(parsed)) {
            continue;
        }
        Event& event = std::get<Event>(parsed);
        // A resumed reader has not seen the earlier openings, so its events could not be checked
        // against them.
        if (!resumed_) {
            if (std::optional<std::string> wrong = CheckSequence(event)) {
                return Fail(*std::move(wrong));
            }
        }
        return NumberedEvent{line_, std::move(event)};
    }
    return *error_;
}

std::optional<std::string> RecordingReader::CheckSequence(const Event& event) {
    const bool header = std::holds_alternative<Header>(event.body);
    // Before the header just a header is right, and after it anything else; equal values of the
    // two flags are the error.
    if (header != !headerSeen_) {
        return header ? "a second V: line" : "this is not a Lunafer recording: the first line must be the V: line";
    }
    headerSeen_ = true;
    if (const auto* first = std::get_if<Header>(&event.body)) {
        version_ = first->formatVersion;
    }
    // Equal times are allowed.
    if (event.offsetUs < lastOffsetUs_) {
        return "the time goes back from the line before";
    }
    lastOffsetUs_ = event.offsetUs;
    if (version_ < STREAMS_FORMAT_VERSION) {
        if (event.stream != 0) {
            return "a dongle's mark (@" + std::to_string(event.stream) + ") needs format version " +
                   std::to_string(STREAMS_FORMAT_VERSION);
        }
        if (std::holds_alternative<UserInterrupt>(event.body)) {
            return "the user's interrupt needs format version " + std::to_string(STREAMS_FORMAT_VERSION);
        }
    }
    if (const auto* opening = std::get_if<Opening>(&event.body)) {
        // Numbers run on across all streams, and failed openings use one too.
        if (opening->device != opens_ + 1) {
            return "opens are numbered in order: this one must be " + std::to_string(opens_ + 1);
        }
        ++opens_;
        // Stores the stream plus 1, so that 0 can mean a failed opening: stream 0 is kept as 1,
        // stream 2 as 3.
        opened_.push_back(opening->error == OpenError::None ? event.stream + 1 : 0);
        return std::nullopt;
    }
    std::uint32_t device = 0;
    if (const auto* written = std::get_if<Written>(&event.body)) {
        device = written->device;
    } else if (const auto* read = std::get_if<ReadDone>(&event.body)) {
        device = read->device;
    } else {
        return std::nullopt;
    }
    // ParseLine ensures a device of at least 1, and the first test keeps the index inside opened_,
    // which has one entry per opening.
    if (device > opens_ || opened_[device - 1] == 0) {
        return "device " + std::to_string(device) + " was not opened before";
    }
    if (opened_[device - 1] != event.stream + 1) {
        return "device " + std::to_string(device) + " was opened in another dongle's conversation";
    }
    return std::nullopt;
}

std::optional<ReadError> CheckRecording(std::istream& in) {
    RecordingReader reader(in);
    for (;;) {
        ReadStep step = reader.Next();
        if (auto* error = std::get_if<ReadError>(&step)) {
            return *std::move(error);
        }
        if (std::holds_alternative<EndOfRecording>(step)) {
            return std::nullopt;
        }
    }
}

}  // namespace lunafer::record
