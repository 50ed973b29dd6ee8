#pragma once

#include <atomic>

#include "hid/clock.h"
#include "hid/device_events.h"
#include "hid/record/recording_writer.h"

namespace lunafer::cli {

// `station --record`: the station's device events, as it receives them, go to the recording as
// lines of its own conversation (each dongle's turn records through a HID system of its own).
class RecordingDeviceEventSource final : public DeviceEventSource {
public:
    RecordingDeviceEventSource(DeviceEventSource& inner, record::RecordingWriter& writer)
        : inner_(inner), writer_(writer) {}

    DeviceChange Wait(int ms) override;

private:
    DeviceEventSource& inner_;
    record::RecordingWriter& writer_;
};

// `station --record`: the user's Ctrl+C goes to the recording, once, when the station sees it.
class RecordingClock final : public Clock {
public:
    RecordingClock(Clock& inner, record::RecordingWriter& writer) : inner_(inner), writer_(writer) {}

    std::int64_t NowMs() override { return inner_.NowMs(); }
    bool Sleep(int ms) override { return inner_.Sleep(ms); }
    bool Interrupted() override;

private:
    Clock& inner_;
    record::RecordingWriter& writer_;
    std::atomic<bool> recorded_ = false;
};

}  // namespace lunafer::cli
