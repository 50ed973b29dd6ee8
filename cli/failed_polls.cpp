#include "cli/failed_polls.h"

namespace lunafer::cli {

std::optional<PollLoss> FailedPolls::Apply(PollResult result, DongleLink& link) {
    if (result != PollResult::Failed) {
        inRow_ = 0;
        return std::nullopt;
    }
    if (!link.StillPresent()) {
        return PollLoss::PulledOut;
    }
    if (++inRow_ >= FAILED_POLLS_LIMIT) {
        return PollLoss::StoppedAnswering;
    }
    return std::nullopt;
}

}  // namespace lunafer::cli
