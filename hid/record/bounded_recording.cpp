#include "hid/record/bounded_recording.h"

#include <algorithm>

#include "hid/record/recording_line.h"

namespace lunafer::record {

std::optional<std::string> BoundedRecording::Append(std::string_view lines, std::int64_t offsetUs) {
    if (!headFull_ && head_.size() + lines.size() <= headBytes_) {
        head_ += lines;
        return std::nullopt;
    }
    headFull_ = true;  // the head ends at a whole line: later lines never join it
    tail_.push_back({offsetUs, std::string(lines)});
    tailSize_ += lines.size();
    while (tailSize_ > tailBytes_ && tail_.size() > 1) {
        if (leftOut_ == 0) {
            leftOutFromUs_ = tail_.front().offsetUs;
        }
        tailSize_ -= tail_.front().text.size();
        leftOut_ += static_cast<std::uint64_t>(std::count(tail_.front().text.begin(), tail_.front().text.end(), '\n'));
        tail_.pop_front();
    }
    return std::nullopt;
}

std::string BoundedRecording::Text() const {
    std::string text;
    text.reserve(KeptBytes() + 64);
    text += head_;
    if (leftOut_ > 0) {
        text += FormatLine(Event{leftOutFromUs_, record::LeftOut{leftOut_}}) + "\n";
    }
    for (const Line& line : tail_) {
        text += line.text;
    }
    return text;
}

}  // namespace lunafer::record
