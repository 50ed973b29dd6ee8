#pragma once

#include <cstdint>
#include <istream>
#include <memory>

#include "hid/record/recording_reader.h"

namespace lunafer::record {

// One conversation of a recording, read a line at a time: the program's own (stream 0), or one
// dongle's in a recording of several. Lines of the other conversations are passed over; a cut
// (C:) is every conversation's.
class ReplayCursor {
public:
    // From the start of the file, checking the rules between lines as it goes.
    ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream);
    // From a place another cursor has played to in the same file, which has been checked.
    ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream, RecordingReader::Resumed at);

    // The next line of this conversation, the end, or what is wrong with the file there. Read
    // when first asked for: a conversation that is over never reads on through the others' lines.
    const ReadStep& next() const;
    // The next line has been played: the one after it becomes next.
    void Advance();
    // Where the last line played ends.
    const RecordingReader::Resumed& played() const { return played_; }

private:
    std::unique_ptr<std::istream> in_;
    mutable RecordingReader reader_;
    std::uint32_t stream_;
    mutable ReadStep next_;
    mutable bool stale_ = true;  // next_ is yet to be read
    RecordingReader::Resumed played_;
    mutable RecordingReader::Resumed afterNext_;
};

}  // namespace lunafer::record
