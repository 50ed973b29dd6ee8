#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "diag/log.h"

namespace lunafer::diag {

// Lines on standard error, one write each, as "lunafer.hid: line": warnings always, debug lines
// of every category when `debug` is set (--verbose). Lines from several threads never mix.
class StderrSink : public Sink {
public:
    // How a line reaches standard error: a program's own way with it (lunaferctl's gives up on a
    // reader that stopped reading once Ctrl+C came), else fwrite.
    using Writer = std::function<void(std::string_view text)>;

    explicit StderrSink(bool debug, Writer write = {}) : debug_(debug), write_(std::move(write)) {}

    bool Enabled(Category category, Level level) const override;
    void Write(Category category, Level level, std::string_view line) override;

    // The text of one line as written, line end included.
    static std::string Format(Category category, std::string_view line);

private:
    const bool debug_;
    const Writer write_;
    std::mutex mutex_;
};

}  // namespace lunafer::diag
