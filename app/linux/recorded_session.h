#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "app/linux/command_line.h"
#include "hid/hid_system.h"
#include "hid/record/record_replay.h"
#include "ui/qt/device_events.h"
#include "ui/qt/lunafer_window.h"

class QAction;

namespace lunafer::app {

// --record: device events on their way to the window are appended to the recording first.
class RecordingDeviceEvents final : public qt::DeviceEvents {
public:
    RecordingDeviceEvents(qt::DeviceEvents& inner, record::Recording& recording)
        : inner_(inner), recording_(recording) {}

    bool Watch(DeviceInterfaceClass deviceClass) override { return inner_.Watch(deviceClass); }
    void SetListener(Listener listener) override;

private:
    qt::DeviceEvents& inner_;
    record::Recording& recording_;
};

// --replay: the recording's device events and clicks reach the window from the event loop, the
// events through the listener as the system's would, the clicks through the window's own buttons.
class ReplayWindowEvents final : public qt::DeviceEvents {
public:
    explicit ReplayWindowEvents(record::ReplaySession& session);
    ~ReplayWindowEvents() override;

    void SetWindow(qt::LunaferWindow* window) { window_ = window; }
    // Told from the event loop, after the call that departed has returned.
    void SetDepartureHandler(std::function<void(const record::ReadError&)> handler) {
        onDeparture_ = std::move(handler);
    }
    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }

private:
    void Deliver(const record::WindowEvent& event);

    record::ReplaySession& session_;
    QObject context_;
    Listener listener_;
    std::function<void(const record::ReadError&)> onDeparture_;
    qt::LunaferWindow* window_ = nullptr;
};

// The window on these interfaces and events, recorded to options.recordFile when it is given.
int RunRecordedWindow(const CommandLine& options, HidSystem& hid, qt::DeviceEvents& events,
                      const QList<QAction*>& extraMenuActions = {});

// The window on options.replayFile. Exit code 2 when the file cannot be replayed or the
// program departs from it.
int RunReplayWindow(const CommandLine& options);

}  // namespace lunafer::app
