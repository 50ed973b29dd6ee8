#pragma once

#include <cstdint>

#include "cli/clock.h"

namespace lunafer::cli {

// Real time; a sleep wakes early when Ctrl+C was pressed.
class SystemClock final : public Clock {
public:
    std::int64_t NowMs() override;
    bool Sleep(int ms) override;
    bool Interrupted() override;
    // As Sleep, to the microsecond (a replay's recorded waits).
    bool SleepUs(std::int64_t us);
};

}  // namespace lunafer::cli
