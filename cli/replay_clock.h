#pragma once

#include "cli/clock.h"
#include "hid/record/replay_session.h"

namespace lunafer::cli {

// The clock of a replay without waits: time is the recording's own, moved on by the sleeps the
// command asks for, so polls and time-outs fall where they fell when it was recorded, at once.
// Ctrl+C still comes from the real clock.
class ReplayClock final : public Clock {
public:
    ReplayClock(const record::ReplaySession& session, Clock& real) : session_(session), real_(real) {}

    std::int64_t NowMs() override;
    bool Sleep(int ms) override;
    bool Interrupted() override { return real_.Interrupted(); }

private:
    const record::ReplaySession& session_;
    Clock& real_;
    std::int64_t nowMs_ = 0;
};

}  // namespace lunafer::cli
