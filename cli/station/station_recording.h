#pragma once

#include <atomic>

#include "cli/clock.h"
#include "hid/device_events.h"
#include "hid/record/recording_writer.h"

namespace lunafer::cli {

// `station --record`: what the station takes in at each wait for device events goes to the
// recording as a line of its own conversation: an arrival when any device came, else a removal.
// So a replay hands the station, wait by wait, what it took in live (each dongle's turn records
// through a HID system of its own).
class RecordingStationEvents final : public DeviceEvents {
public:
    RecordingStationEvents(DeviceEvents& inner, record::RecordingWriter& writer);

    bool Watch(DeviceInterfaceClass deviceClass) override { return inner_.Watch(deviceClass); }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int ms) override;

private:
    DeviceEvents& inner_;
    record::RecordingWriter& writer_;
    Listener listener_;
    DeviceChange taken_ = DeviceChange::None;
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
