#pragma once

#include <optional>

#include "cli/dongle_link.h"

namespace lunafer::cli {

// Why a polled dongle is lost.
enum class PollLoss { PulledOut, StoppedAnswering };

// What failed status polls mean, for `watch` and for following a pairing: a failed poll with the
// dongle's interface gone, that it was pulled out; FAILED_POLLS_LIMIT failed in a row with it still
// listed, that it stopped answering. A poll that did not fail starts the count again.
class FailedPolls {
public:
    // Applies one poll's result; a loss once the dongle is lost.
    std::optional<PollLoss> Apply(PollResult result, DongleLink& link);

private:
    int inRow_ = 0;
};

}  // namespace lunafer::cli
