#include "cli/pairing_progress.h"

namespace lunafer::cli {

std::optional<PairEnd> PairingProgress::Apply(const Poll& poll, DongleLink& link) {
    changed_ = false;
    if (const std::optional<PollLoss> loss = failedPolls_.Apply(poll.result, link)) {
        return *loss == PollLoss::PulledOut ? PairEnd::PulledOut : PairEnd::StoppedAnswering;
    }
    if (poll.result != PollResult::Accepted) {
        return std::nullopt;
    }
    const ShownStatus view = tracker_.Apply(poll.status);
    if (!shown_ || view != *shown_) {
        shown_ = view;
        changed_ = true;
    }
    // An outcome counts only once the dongle has been seen pairing: until then a reply may still
    // tell how the previous pairing ended.
    if (view.dongle.colourClass == StateClass::Pairing) {
        seenPairing_ = true;
    } else if (seenPairing_ && view.dongle.colourClass == StateClass::Successful) {
        return PairEnd::Success;
    } else if (seenPairing_ && view.dongle.colourClass == StateClass::Failed) {
        return PairEnd::Failed;
    }
    return std::nullopt;
}

}  // namespace lunafer::cli
