#include "cli/pairing_progress.h"

namespace lunafer::cli {

std::optional<PairEnd> PairingProgress::Apply(const Poll& poll, DongleLink& link) {
    changed_ = false;
    if (poll.result == PollResult::Failed) {
        if (!link.StillPresent()) {
            return PairEnd::PulledOut;
        }
        if (++failedInRow_ >= FAILED_POLLS_LIMIT) {
            return PairEnd::StoppedAnswering;
        }
        return std::nullopt;
    }
    failedInRow_ = 0;
    if (poll.result != PollResult::Accepted) {
        return std::nullopt;
    }
    const StatusView view = tracker_.Apply(poll.status);
    if (!shown_ || view != *shown_) {
        shown_ = view;
        changed_ = true;
    }
    // An outcome counts only once the dongle has been seen pairing: until then a reply may still
    // tell how the previous pairing ended.
    if (view.dongle.colourClass == STATE_CLASS_PAIRING) {
        seenPairing_ = true;
    } else if (seenPairing_ && view.dongle.colourClass == STATE_CLASS_SUCCESSFUL) {
        return PairEnd::Success;
    } else if (seenPairing_ && view.dongle.colourClass == STATE_CLASS_FAILED) {
        return PairEnd::Failed;
    }
    return std::nullopt;
}

}  // namespace lunafer::cli
