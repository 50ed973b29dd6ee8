#include "cli/station/dongle_session.h"

#include <utility>

#include "cli/connection.h"
#include "hid/dongle_exchange.h"
#include "protocol/requests.h"

namespace lunafer::cli {

std::string_view StationResultName(StationResult result) {
    switch (result) {
        case StationResult::Paired:
            return "paired";
        case StationResult::Failed:
            return "failed";
        case StationResult::TimedOut:
            return "timeout";
        case StationResult::PulledOut:
            return "pulled-out";
        case StationResult::Error:
            return "error";
        case StationResult::Interrupted:
            return "interrupted";
    }
    return "error";
}

std::optional<StationResult> StationResultOfName(std::string_view name) {
    for (const StationResult result : STATION_RESULTS) {
        if (StationResultName(result) == name) {
            return result;
        }
    }
    return std::nullopt;
}

DongleSession::DongleSession(HidSystem& hid, std::string path, int timeoutS, std::int64_t startMs,
                             DeviceTextRule decode)
    : hid_(hid), path_(std::move(path)), timeoutS_(timeoutS), startMs_(startMs), decode_(decode) {
    shared_.startMs = startMs;
}

DongleSession::DongleSession(std::shared_ptr<HidSystem> hid, std::uint32_t number, std::string path, int timeoutS,
                             std::int64_t startMs, DeviceTextRule decode)
    : ownHid_(std::move(hid)),
      hid_(*ownHid_),
      number_(number),
      path_(std::move(path)),
      timeoutS_(timeoutS),
      startMs_(startMs),
      decode_(decode) {
    shared_.startMs = startMs;
}

std::optional<std::int64_t> DongleSession::Step(std::int64_t nowMs) {
    switch (state_) {
        case SessionState::Identifying:
            return Begin(nowMs);
        case SessionState::Pairing:
            return Poll(nowMs);
        case SessionState::Done:
            break;
    }
    return std::nullopt;
}

void DongleSession::Interrupt(std::int64_t nowMs) {
    if (state_ != SessionState::Done) {
        End(StationResult::Interrupted, nowMs, "The station stopped; the dongle may still be in pairing mode.");
    }
}

SessionSnapshot DongleSession::snapshot() const {
    const std::lock_guard lock(mutex_);
    return shared_;
}

std::optional<std::int64_t> DongleSession::Begin(std::int64_t nowMs) {
    OpenResult opened = hid_.Open(path_);
    if (!opened.device) {
        if (opened.error == OpenError::NotFound) {
            return End(StationResult::PulledOut, nowMs);
        }
        return End(StationResult::Error, nowMs, OpenFailure(path_, opened.error).message);
    }
    link_.emplace(hid_, std::move(opened.device), path_);
    Result<DongleInfo> info = link_->QueryInfo(decode_);
    if (!info.ok()) {
        return link_->StillPresent() ? End(StationResult::Error, nowMs, info.failure().message)
                                     : End(StationResult::PulledOut, nowMs);
    }
    outcome_.info = std::move(info.value());
    // As pair and the window: the command goes to any dongle, even one whose outcome cannot be
    // followed.
    if (!link_->Send(BuildEnterPairingRequest())) {
        const Failure failure = link_->SendFailure("enter-pairing");
        return link_->StillPresent() ? End(StationResult::Error, nowMs, failure.message)
                                     : End(StationResult::PulledOut, nowMs);
    }
    if (!outcome_.info->flags.statusPolling) {
        return End(StationResult::Error, nowMs,
                   "Sent the enter-pairing command, but its outcome cannot be followed: " +
                       NoStatusFailure(*outcome_.info).message);
    }
    // The time-out runs from the enter-pairing request, as pair's does.
    deadlineMs_ = nowMs + std::int64_t{timeoutS_} * 1000;
    state_ = SessionState::Pairing;
    Publish(state_);
    return nowMs;
}

std::optional<std::int64_t> DongleSession::Poll(std::int64_t nowMs) {
    const cli::Poll poll = link_->PollStatus();
    const std::optional<PairEnd> end = progress_.Apply(poll, *link_);
    outcome_.status = progress_.shown();
    if (progress_.changed()) {
        Publish(state_);
    }
    if (end) {
        switch (*end) {
            case PairEnd::Success:
                return End(StationResult::Paired, nowMs);
            case PairEnd::Failed:
                return End(StationResult::Failed, nowMs);
            case PairEnd::PulledOut:
                return End(StationResult::PulledOut, nowMs);
            case PairEnd::StoppedAnswering:
                return End(StationResult::Error, nowMs, link_->StoppedAnswering().message);
        }
    }
    if (nowMs >= deadlineMs_) {
        return End(StationResult::TimedOut, nowMs);
    }
    return std::min(nowMs + POLL_INTERVAL_MS, deadlineMs_);
}

std::optional<std::int64_t> DongleSession::End(StationResult result, std::int64_t nowMs, std::string detail) {
    outcome_.result = result;
    outcome_.elapsedMs = nowMs - startMs_;
    outcome_.detail = std::move(detail);
    link_.reset();  // closes the device: the dongle is free for the next program
    state_ = SessionState::Done;
    Publish(state_);
    return std::nullopt;
}

void DongleSession::Publish(SessionState state) {
    const std::lock_guard lock(mutex_);
    shared_.state = state;
    shared_.status = progress_.shown();
}

}  // namespace lunafer::cli
