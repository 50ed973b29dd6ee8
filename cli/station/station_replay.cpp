#include "cli/station/station_replay.h"

#include <algorithm>

namespace lunafer::cli {
namespace {

// How much later than a wait's end the live station may have taken in a device event.
constexpr std::int64_t EVENT_SLACK_MS = 100;

}  // namespace

ReplayStationTime::ReplayStationTime(record::ReplaySession& session, Clock& real, double speed)
    : session_(session), real_(real), speed_(speed), realStartMs_(real.NowMs()) {
    // The station's own lines come as its calls are answered: keep each device event and the
    // interrupt until the clock reaches its time.
    session_.SetWindowEventSink([this](const record::WindowEvent& event, std::int64_t /*delayUs*/) {
        if (std::holds_alternative<record::DeviceEvent>(event)) {
            events_.emplace_back(session_.NowUs() / 1000, event);
        } else if (std::holds_alternative<record::UserInterrupt>(event)) {
            // At the end of its millisecond: a turn's step that began within it, as the station's
            // clock counts, was taken by its thread before the interrupt stopped it.
            events_.emplace_back((session_.NowUs() + 999) / 1000, event);
        }
    });
}

ReplayStationTime::~ReplayStationTime() {
    session_.SetWindowEventSink({});
}

void ReplayStationTime::AdvanceTo(std::int64_t ms) {
    nowMs_ = std::max(nowMs_, ms);
    if (speed_ > 0) {
        const std::int64_t due = record::AtSpeed(nowMs_, speed_);
        if (const std::int64_t left = due - (real_.NowMs() - realStartMs_); left > 0) {
            real_.Sleep(static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
        }
    }
}

bool ReplayStationTime::Sleep(int ms) {
    AdvanceTo(nowMs_ + std::max(ms, 0));
    return !Interrupted();
}

bool ReplayStationTime::Interrupted() {
    return interrupted_ || real_.Interrupted() || session_.departure() || (events_.empty() && session_.AllPlayed());
}

void ReplayStationTime::Wait(int ms) {
    const std::int64_t until = nowMs_ + std::max(ms, 0);
    // The events waiting here came before the station's next listing in the recording. A device
    // event that came just after the end of this wait was taken in before that listing all the
    // same (the station's loop takes a moment to look again): hand it over now, at its time. The
    // interrupt comes at its time only: the turns due before it take their steps first.
    const bool deviceEvent = !events_.empty() && std::holds_alternative<record::DeviceEvent>(events_.front().second);
    if (events_.empty() || events_.front().first > until + (deviceEvent ? EVENT_SLACK_MS : 0)) {
        AdvanceTo(until);
        return;
    }
    const auto [at, event] = events_.front();
    events_.pop_front();
    AdvanceTo(at);
    if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
        if (listener_) {
            listener_(device->kind);
        }
        return;
    }
    interrupted_ = true;  // the user's Ctrl+C, where it came
}

}  // namespace lunafer::cli
