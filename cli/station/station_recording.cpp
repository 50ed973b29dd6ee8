#include "cli/station/station_recording.h"

namespace lunafer::cli {

DeviceEvent RecordingDeviceEventSource::Wait(int ms) {
    const DeviceEvent event = inner_.Wait(ms);
    if (event != DeviceEvent::None) {
        writer_.Append(record::DeviceEvent{event == DeviceEvent::Arrival ? record::DeviceEventKind::Arrival
                                                                         : record::DeviceEventKind::Removal});
    }
    return event;
}

bool RecordingClock::Interrupted() {
    const bool interrupted = inner_.Interrupted();
    if (interrupted && !recorded_.exchange(true)) {
        writer_.Append(record::UserInterrupt{});
    }
    return interrupted;
}

}  // namespace lunafer::cli
