#pragma once

#include <mutex>
#include <string_view>

#include "diag/log.h"

namespace lunafer::win32 {

// The core's lines for the user of Lunafer.exe, as "lunafer.hid: line": to the debugger output,
// beside the window's own debug lines, and to standard error when the process has one (a console,
// or a redirected handle). Warnings always, the debug lines of every category with --verbose.
class DebugChannelSink final : public diag::Sink {
public:
    explicit DebugChannelSink(bool debug) : debug_(debug) {}

    bool Enabled(diag::Category category, diag::Level level) const override;
    void Write(diag::Category category, diag::Level level, std::string_view line) override;

private:
    const bool debug_;
    std::mutex mutex_;
};

}  // namespace lunafer::win32
