#pragma once

#include <QObject>
#include <functional>

#include "app/linux/command_line.h"
#include "app/linux/simulation.h"
#include "hid/device_events.h"
#include "hid/record/replay_session.h"
#include "ui/qt/lunafer_window.h"

namespace lunafer::app {

// --replay: the recording's device events and clicks reach the window from the event loop, the
// events through the listener as the system's would, the clicks through the window's own buttons;
// the departure, once the call that departed has returned, goes to its handler.
class ReplayWindowEvents final : public DeviceEvents {
public:
    void SetWindow(qt::LunaferWindow* window) { window_ = window; }
    void SetDepartureHandler(std::function<void(const record::ReadError&)> handler) {
        onDeparture_ = std::move(handler);
    }
    // From inside a HID call: delivered from the event loop, before the next timer tick whatever
    // the speed (the file has the event before the calls that follow it).
    void Post(const record::WindowEvent& event);

    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int /*ms*/) override {}  // delivered from the event loop

private:
    void Deliver(const record::WindowEvent& event);

    QObject context_;
    Listener listener_;
    std::function<void(const record::ReadError&)> onDeparture_;
    qt::LunaferWindow* window_ = nullptr;
};

// The window on the HID stack the options ask for: the machine's dongle (hidraw, udev's events),
// the simulation's (`simulation`, with --simulate), or a replay; recorded with --record. 0, or 2
// when the recording or replay cannot be had or the program departs from the replay, or
// WINDOW_NOT_CREATED.
int RunSession(const CommandLine& options, Simulation* simulation);

}  // namespace lunafer::app
