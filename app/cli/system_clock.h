#pragma once

#include "hid/clock.h"

namespace lunafer::cli {

// Real time; a sleep wakes early when Ctrl+C was pressed.
class SystemClock final : public Clock {
public:
    std::int64_t NowMs() override;
    bool Sleep(int ms) override;
    bool Interrupted() override;
};

}  // namespace lunafer::cli
