#include "cli/station/station_recording.h"

#include <utility>

namespace lunafer::cli {

RecordingStationEvents::RecordingStationEvents(DeviceEvents& inner, record::RecordingWriter& writer)
    : inner_(inner), writer_(writer) {
    inner_.SetListener([this](DeviceChange change) { taken_ = MergedChange(taken_, change); });
}

void RecordingStationEvents::Wait(int ms) {
    inner_.Wait(ms);
    const DeviceChange taken = std::exchange(taken_, DeviceChange::None);
    if (taken != DeviceChange::None) {
        writer_.Append(record::DeviceEvent{taken});
        if (listener_) {
            listener_(taken);
        }
    }
}

bool RecordingClock::Interrupted() {
    const bool interrupted = inner_.Interrupted();
    // The exchange returns the old value, so only the first caller writes, even with several
    // threads.
    if (interrupted && !recorded_.exchange(true)) {
        writer_.Append(record::UserInterrupt{});
    }
    return interrupted;
}

}  // namespace lunafer::cli
