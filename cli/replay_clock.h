#pragma once

#include "cli/clock.h"
#include "hid/record/replay_session.h"

namespace lunafer::cli {

// The clock of a replay: time is the recording's own, moved on by the sleeps the command asks for,
// so polls and time-outs fall where they fell when it was recorded, whatever the speed. A sleep
// takes 1/speed of its time on the real clock (none at speed 0); Ctrl+C still comes from it, and a
// departure from the recording interrupts the command as Ctrl+C does: nothing more can be answered.
class ReplayClock final : public Clock {
public:
    ReplayClock(const record::ReplaySession& session, Clock& real, double speed)
        : session_(session), real_(real), speed_(speed) {}

    std::int64_t NowMs() override;
    bool Sleep(int ms) override;
    bool Interrupted() override;

private:
    const record::ReplaySession& session_;
    Clock& real_;
    double speed_;
    std::int64_t nowMs_ = 0;
};

}  // namespace lunafer::cli
