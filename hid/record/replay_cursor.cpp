#include "hid/record/replay_cursor.h"

namespace lunafer::record {

ReplayCursor::ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream)
    : in_(std::move(in)), reader_(*in_), stream_(stream) {}

ReplayCursor::ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream, RecordingReader::Resumed at)
    : in_(std::move(in)), reader_(*in_, at), stream_(stream), played_(at) {
    // The reader expects the stream to stand after the line `at` names, so this comes before the
    // first read.
    in_->seekg(static_cast<std::streamoff>(at.bytes));
    reader_.OnlyStream(stream);
}

void ReplayCursor::Advance() {
    // Makes sure afterNext_ belongs to the line being played, even if nobody has looked at it yet.
    next();
    played_ = afterNext_;
    stale_ = true;
}

const ReadStep& ReplayCursor::next() const {
    while (stale_) {
        next_ = reader_.Next();
        const auto* numbered = std::get_if<NumberedEvent>(&next_);
        // A cut ends every conversation: none goes on past what was left out.
        stale_ = numbered != nullptr && numbered->event.stream != stream_ &&
                 !std::holds_alternative<LeftOut>(numbered->event.body);
    }
    afterNext_ = reader_.position();
    return next_;
}

}  // namespace lunafer::record
