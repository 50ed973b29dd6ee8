#include "hid/record/replay_cursor.h"

namespace lunafer::record {

ReplayCursor::ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream)
    : in_(std::move(in)), reader_(*in_), stream_(stream) {
    ReadOwn();
}

ReplayCursor::ReplayCursor(std::unique_ptr<std::istream> in, std::uint32_t stream, RecordingReader::Resumed at)
    : in_(std::move(in)), reader_(*in_, at), stream_(stream), played_(at) {
    in_->seekg(static_cast<std::streamoff>(at.bytes));
    ReadOwn();
}

void ReplayCursor::Advance() {
    played_ = afterNext_;
    ReadOwn();
}

void ReplayCursor::ReadOwn() {
    for (;;) {
        next_ = reader_.Next();
        const auto* numbered = std::get_if<NumberedEvent>(&next_);
        if (numbered == nullptr || numbered->event.stream == stream_) {
            break;
        }
    }
    afterNext_ = reader_.position();
}

}  // namespace lunafer::record
