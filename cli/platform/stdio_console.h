#pragma once

#include "cli/console.h"

namespace lunafer::cli {

// Standard output and standard error, flushed at once so that a reader of a pipe sees each line
// of watch as it comes. A Windows console gets UTF-16; pipes and files get UTF-8.
class StdioConsole final : public Console {
public:
    StdioConsole();
    void Out(std::string_view text) override;
    void Err(std::string_view text) override;
    bool IsTerminal() const override { return terminal_; }

private:
    bool terminal_;
};

}  // namespace lunafer::cli
