/*
 * Passes each call on to the wrapped event source or clock, and appends real device events and the
 * first interrupt to the recording.
 */
#include "cli/station/station_recording.h"

namespace lunafer::cli {

DeviceChange RecordingDeviceEventSource::Wait(int ms) {
    const DeviceChange event = inner_.Wait(ms);
    if (event != DeviceChange::None) {
        writer_.Append(record::DeviceEvent{event});
    }
    return event;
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
