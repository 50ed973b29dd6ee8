#include "diag/stderr_sink.h"

#include <cstdio>
#include <string>

namespace lunafer::diag {

bool StderrSink::Enabled(Category /*category*/, Level level) const {
    return level == Level::Warning || debug_;
}

std::string StderrSink::Format(Category category, std::string_view line) {
    std::string text(CategoryName(category));
    text += ": ";
    text += line;
    text += '\n';
    return text;
}

void StderrSink::Write(Category category, Level level, std::string_view line) {
    if (!Enabled(category, level)) {
        return;
    }
    const std::string text = Format(category, line);
    const std::lock_guard lock(mutex_);
    if (write_) {
        write_(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace lunafer::diag
