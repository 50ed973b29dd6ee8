#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "cli/clock.h"
#include "hid/device_events.h"
#include "hid/record/replay_session.h"

namespace lunafer::cli {

// `station --replay`: the recording's time and device events drive the station. Its clock is the
// recording's own: it moves on as the station waits, and only so (paced to the real clock by the
// replay's speed; at speed 0 at once); the recorded device events come at their recorded times.
// The station ends where the user's recorded Ctrl+C came, where the recording has nothing more to
// play, or where it departs from the recording; a real Ctrl+C ends it too. Each dongle's turn runs on an InlineRunner
// no earlier than its own conversation's time (ReplaySession::NowUs of its number).
class ReplayStationTime final : public Clock, public DeviceEvents {
public:
    ReplayStationTime(record::ReplaySession& session, Clock& real, double speed);
    ~ReplayStationTime() override;
    ReplayStationTime(const ReplayStationTime&) = delete;
    ReplayStationTime& operator=(const ReplayStationTime&) = delete;

    std::int64_t NowMs() override { return nowMs_; }
    bool Sleep(int ms) override;
    bool Interrupted() override;
    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override;

private:
    void AdvanceTo(std::int64_t ms);

    record::ReplaySession& session_;
    Clock& real_;
    double speed_;
    std::int64_t realStartMs_;
    std::int64_t nowMs_ = 0;
    std::deque<std::pair<std::int64_t, record::WindowEvent>> events_;  // with their recorded times
    bool interrupted_ = false;
    Listener listener_;
};

}  // namespace lunafer::cli
