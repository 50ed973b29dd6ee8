#pragma once

#include <QAction>
#include <QObject>

#include "hid/device_events.h"
#include "hid/sim/virtual_hid_system.h"

namespace lunafer::app {

// `--simulate`: a virtual dongle with new firmware among other interfaces, whose plugging reaches
// the window as device events, and context-menu commands to unplug and plug it in again.
class Simulation final : public DeviceEvents {
public:
    explicit Simulation(QObject* actionParent);

    sim::VirtualHidSystem& hid() { return hid_; }
    sim::VirtualHidSystem::InterfaceId dongleId() const { return dongle_; }
    QAction* unplugAction() const { return unplug_; }
    QAction* plugAction() const { return plug_; }

    bool Watch(DeviceInterfaceClass deviceClass) override;
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int /*ms*/) override {}  // delivered from the event loop

private:
    void UpdateActions();

    sim::VirtualHidSystem hid_;
    sim::VirtualHidSystem::InterfaceId dongle_;
    QObject context_;  // queues the plug events into the event loop
    QAction* unplug_;
    QAction* plug_;
    Listener listener_;
    bool watchingUsb_ = false;
};

}  // namespace lunafer::app
