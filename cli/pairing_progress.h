#pragma once

#include <optional>

#include "cli/dongle_link.h"
#include "cli/failed_polls.h"
#include "ui/pairing_view.h"

namespace lunafer::cli {

// How following a pairing ended before its time-out.
enum class PairEnd { Success, Failed, PulledOut, StoppedAnswering };

// The rules that follow a dongle after enter-pairing, one status poll at a time, shared by `pair`
// and the station: when an outcome counts, and when failed polls mean the dongle is gone or has
// stopped answering. The time-out and the pacing stay with the caller.
class PairingProgress {
public:
    // Applies one poll of `link`; an end once the pairing is over.
    std::optional<PairEnd> Apply(const Poll& poll, DongleLink& link);

    // What the last accepted reply showed; none before the first.
    const std::optional<ShownStatus>& shown() const { return shown_; }
    // True when the last Apply changed what is shown.
    bool changed() const { return changed_; }

private:
    PairingView tracker_;
    std::optional<ShownStatus> shown_;
    bool changed_ = false;
    bool seenPairing_ = false;
    FailedPolls failedPolls_;
};

}  // namespace lunafer::cli
