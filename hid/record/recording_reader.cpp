#include "hid/record/recording_reader.h"

#include <algorithm>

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

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A cut (C:) ends every conversation: a reader of one passes no cut over.
bool IsCutLine(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first != std::string_view::npos && text.substr(first).starts_with("C:");
}

}  // namespace

ReadStep RecordingReader::Next() {
    while (!error_) {
        if (end_) {
            return *end_;
        }
        std::string text;
        bool overlong = false;
        bool ended = false;
        std::istream::int_type c = 0;
        while ((c = in_.get()) != std::istream::traits_type::eof()) {
            if (++bytes_ > MAX_RECORDING_BYTES) {
                ++line_;
                return Fail("the recording is longer than " + std::to_string(MAX_RECORDING_BYTES >> 20) + " MiB");
            }
            if (c == '\n') {
                ended = true;
                break;
            }
            if (text.size() <= MAX_LINE_LENGTH) {
                text += static_cast<char>(c);
            } else {
                overlong = true;  // read on to the line's end without keeping it
            }
        }
        if (!ended && text.empty() && !overlong) {
            if (!headerSeen_) {
                line_ = std::max<std::size_t>(line_, 1);  // the last line there is, or the first of an empty file
                return Fail("this is not a Lunafer recording: it has no V: line");
            }
            end_ = EndOfRecording{};
            return *end_;
        }
        ++line_;
        if (overlong) {
            return Fail("the line is longer than " + std::to_string(MAX_LINE_LENGTH) + " bytes");
        }
        if (!ended) {
            if (!headerSeen_) {
                return Fail("this is not a Lunafer recording: it has no whole V: line");
            }
            // Torn as a full disk or a crash leaves a file: what came before it is sound.
            end_ = EndOfRecording{line_};
            return *end_;
        }
        if (line_ == 1 && text.starts_with(BYTE_ORDER_MARK)) {
            text.erase(0, BYTE_ORDER_MARK.size());  // as some editors save a text file
        }
        if (resumed_ && only_ && MarkedStream(text) != *only_ && !IsCutLine(text)) {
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
        if (!resumed_) {
            if (std::optional<std::string> wrong = CheckSequence(event)) {
                return Fail(*std::move(wrong));
            }
        }
        return NumberedEvent{line_, std::move(event)};
    }
    return *error_;
}

std::optional<std::string> RecordingReader::CheckTurn(const Event& event) {
    if (event.stream == 0) {
        if (const auto* listing = std::get_if<Listing>(&event.body); listing && listing->paths) {
            listed_ += listing->paths->size();
        }
        return std::nullopt;
    }
    if (event.stream <= turnsSeen_.size() && turnsSeen_[event.stream - 1]) {
        return std::nullopt;
    }
    // The station numbers its turns 1, 2, 3... as it starts them, one for each dongle a listing
    // of its own found; the threads of turns started together may begin in any order.
    if (!std::holds_alternative<Opening>(event.body)) {
        return "a dongle's turn (@" + std::to_string(event.stream) + ") begins with the open of its dongle (O:)";
    }
    if (event.stream > listed_) {
        return "a dongle's turn @" + std::to_string(event.stream) +
               " begins here, but the station's listings so far found " + std::to_string(listed_) +
               " dongles (turns are numbered 1, 2, 3... as the station starts them)";
    }
    if (event.stream > turnsSeen_.size()) {
        turnsSeen_.resize(event.stream, false);
    }
    turnsSeen_[event.stream - 1] = true;
    turns_ = std::max(turns_, event.stream);
    return std::nullopt;
}

std::optional<std::string> RecordingReader::CheckSequence(const Event& event) {
    const bool header = std::holds_alternative<Header>(event.body);
    if (header != !headerSeen_) {
        return header ? "a second V: line" : "this is not a Lunafer recording: the first line must be the V: line";
    }
    headerSeen_ = true;
    if (const auto* first = std::get_if<Header>(&event.body)) {
        version_ = first->formatVersion;
    }
    if (event.offsetUs < lastOffsetUs_) {
        return "the time goes back from the line before";
    }
    lastOffsetUs_ = event.offsetUs;
    if (std::holds_alternative<LeftOut>(event.body)) {
        afterCut_ = true;
        return std::nullopt;
    }
    if (version_ < STREAMS_FORMAT_VERSION) {
        if (event.stream != 0) {
            return "a dongle's mark (@" + std::to_string(event.stream) + ") needs format version " +
                   std::to_string(STREAMS_FORMAT_VERSION);
        }
        if (std::holds_alternative<UserInterrupt>(event.body)) {
            return "the user's interrupt needs format version " + std::to_string(STREAMS_FORMAT_VERSION);
        }
    }
    if (afterCut_) {
        return std::nullopt;  // the opens and turns these lines go on from were left out
    }
    if (std::optional<std::string> wrong = CheckTurn(event)) {
        return wrong;
    }
    if (const auto* opening = std::get_if<Opening>(&event.body)) {
        if (opening->device != opens_ + 1) {
            return "opens are numbered in order: this one must be " + std::to_string(opens_ + 1);
        }
        ++opens_;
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
    if (device > opens_ || opened_[device - 1] == 0) {
        return "device " + std::to_string(device) + " was not opened before";
    }
    if (opened_[device - 1] != event.stream + 1) {
        return "device " + std::to_string(device) + " was opened in another dongle's conversation";
    }
    return std::nullopt;
}

std::variant<RecordingSummary, ReadError> ReadThrough(std::istream& in) {
    RecordingReader reader(in);
    for (;;) {
        ReadStep step = reader.Next();
        if (auto* error = std::get_if<ReadError>(&step)) {
            return *std::move(error);
        }
        if (std::holds_alternative<EndOfRecording>(step)) {
            return RecordingSummary{reader.turns()};
        }
    }
}

std::optional<ReadError> CheckRecording(std::istream& in) {
    std::variant<RecordingSummary, ReadError> read = ReadThrough(in);
    if (auto* error = std::get_if<ReadError>(&read)) {
        return *std::move(error);
    }
    return std::nullopt;
}

}  // namespace lunafer::record
