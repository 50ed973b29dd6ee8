#pragma once

#include <cstdint>

namespace lunafer::cli {

// The pacing of a caller that waits between exchanges (lunaferctl's commands and station, the
// virtual arrivals): the real program sleeps, tests move a fake clock instantly.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale.
    virtual std::int64_t NowMs() = 0;
    // Waits `ms`; false when an interruption (Ctrl+C) came first.
    virtual bool Sleep(int ms) = 0;
    virtual bool Interrupted() = 0;
};

}  // namespace lunafer::cli
