#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "diag/log.h"

namespace lunafer::testing {

// The lines every layer writes while it lives, as "lunafer.hid: line": the warnings, and the debug
// lines when `debug` is set (as --verbose does). It is the process's sink until it goes.
class CapturedLines final : public diag::Sink {
public:
    explicit CapturedLines(bool debug = false) : debug_(debug) { diag::InstallSink(this); }
    ~CapturedLines() override { diag::InstallSink(nullptr); }
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;

    bool Enabled(diag::Category /*category*/, diag::Level level) const override {
        return level == diag::Level::Warning || debug_;
    }
    void Write(diag::Category category, diag::Level level, std::string_view line) override {
        const std::lock_guard lock(mutex_);
        (level == diag::Level::Warning ? warnings_ : lines_)
            .push_back(std::string(diag::CategoryName(category)) + ": " + std::string(line));
    }

    // The debug lines, and the warnings, in the order they came.
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> warnings() const {
        const std::lock_guard lock(mutex_);
        return warnings_;
    }

private:
    const bool debug_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> warnings_;
};

}  // namespace lunafer::testing
