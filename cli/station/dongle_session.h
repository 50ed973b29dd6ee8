#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cli/dongle_link.h"
#include "cli/pairing_progress.h"
#include "hid/hid_system.h"
#include "ui/pairing_view.h"

namespace lunafer::cli {

// How one dongle's turn at the station ended.
enum class StationResult { Paired, Failed, TimedOut, PulledOut, Error, Interrupted };

inline constexpr StationResult STATION_RESULTS[] = {StationResult::Paired,   StationResult::Failed,
                                                    StationResult::TimedOut, StationResult::PulledOut,
                                                    StationResult::Error,    StationResult::Interrupted};

// "paired", "failed", "timeout", "pulled-out", "error", "interrupted".
std::string_view StationResultName(StationResult result);
// The outcome of that name, as the records give it.
std::optional<StationResult> StationResultOfName(std::string_view name);

enum class SessionState { Identifying, Pairing, Done };

struct SessionOutcome {
    StationResult result = StationResult::Error;
    std::optional<DongleInfo> info;     // none when the dongle did not identify itself
    std::optional<ShownStatus> status;  // the last status the dongle reported
    std::int64_t elapsedMs = 0;
    std::string detail;  // why, for an error
};

// What another thread may read of a session while it runs.
struct SessionSnapshot {
    SessionState state = SessionState::Identifying;
    std::optional<ShownStatus> status;
    std::int64_t startMs = 0;
};

// One dongle from its arrival to its outcome, as `pair` would handle it: identification,
// enter-pairing, then the status polls until success, failure, the time-out or its removal. A
// step machine: each Step does one bounded exchange and says when to call again, so the station
// can run sessions on their own threads or, in tests, step them one after another on a fake clock.
class DongleSession {
public:
    // `decode` reads the dongle's identification texts.
    DongleSession(HidSystem& hid, std::string path, int timeoutS, std::int64_t startMs, DeviceTextRule decode);
    // A session that talks through a HID system of its own (a recording's or a replay's view for
    // this dongle's turn), numbered `number` among the station's sessions.
    DongleSession(std::shared_ptr<HidSystem> hid, std::uint32_t number, std::string path, int timeoutS,
                  std::int64_t startMs, DeviceTextRule decode);

    // Does the next exchange at `nowMs`; the time of the next step, or nullopt once done.
    std::optional<std::int64_t> Step(std::int64_t nowMs);
    // Ends a running session as interrupted (Ctrl+C, or the station stopping).
    void Interrupt(std::int64_t nowMs);

    const std::string& path() const { return path_; }
    // 1, 2, 3... in the order the station started them; 0 when not numbered.
    std::uint32_t number() const { return number_; }
    // Safe from any thread.
    SessionSnapshot snapshot() const;
    // Valid once the state is Done; read it after the session's thread is finished with it.
    const SessionOutcome& outcome() const { return outcome_; }

private:
    std::optional<std::int64_t> Begin(std::int64_t nowMs);
    std::optional<std::int64_t> Poll(std::int64_t nowMs);
    std::optional<std::int64_t> End(StationResult result, std::int64_t nowMs, std::string detail = {});
    void Publish(SessionState state);

    std::shared_ptr<HidSystem> ownHid_;  // outlives link_, whose device it may have made
    HidSystem& hid_;
    std::uint32_t number_ = 0;
    std::string path_;
    int timeoutS_;
    std::int64_t startMs_;
    DeviceTextRule decode_;
    std::optional<DongleLink> link_;
    PairingProgress progress_;
    std::int64_t deadlineMs_ = 0;
    SessionOutcome outcome_;
    SessionState state_ = SessionState::Identifying;

    mutable std::mutex mutex_;  // guards `shared_`
    SessionSnapshot shared_;
};

}  // namespace lunafer::cli
