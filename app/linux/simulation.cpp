#include "app/linux/simulation.h"

namespace lunafer::app {
namespace {

sim::Scenario SimulateScenario() {
    sim::Scenario scenario;
    scenario.firmware.pollsPerStage = 5;  // two seconds in each pairing state: long enough to see
    return scenario;
}

}  // namespace

Simulation::Simulation(QObject* actionParent)
    : dongle_(sim::PopulateScenario(hid_, SimulateScenario())),
      unplug_(new QAction(QStringLiteral("&Unplug the virtual dongle"), actionParent)),
      plug_(new QAction(QStringLiteral("&Plug in the virtual dongle"), actionParent)) {
    QObject::connect(unplug_, &QAction::triggered, &context_, [this] { hid_.Unplug(dongle_); });
    QObject::connect(plug_, &QAction::triggered, &context_, [this] { hid_.Plug(dongle_); });
    hid_.SetPlugListener([this](DeviceChange event) {
        UpdateActions();
        // Delivered later from the event loop, as the system delivers its device events.
        QMetaObject::invokeMethod(
            &context_,
            [this, event] {
                if (listener_ && watchingUsb_) {
                    listener_(event);
                }
            },
            Qt::QueuedConnection);
    });
    UpdateActions();
}

bool Simulation::Watch(DeviceInterfaceClass deviceClass) {
    // The virtual dongle is a USB device; no disks come and go here.
    watchingUsb_ = watchingUsb_ || deviceClass == DeviceInterfaceClass::UsbDevice;
    return true;
}

void Simulation::UpdateActions() {
    const bool plugged = hid_.IsPlugged(dongle_);
    unplug_->setEnabled(plugged);
    plug_->setEnabled(!plugged);
}

}  // namespace lunafer::app
