#include "app/linux/window_session.h"

#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/linux/run.h"
#include "hid/forwarding_hid.h"
#include "hid/linux/hidraw_system.h"
#include "hid/linux/udev_device_events.h"
#include "stack/hid_stack.h"
#include "stack/recording_device_events.h"
#include "text/shown_text.h"
#include "ui/qt/message_box.h"
#include "ui/qt/socket_delivery.h"

namespace lunafer::app {
namespace {

constexpr int EXIT_BAD_RECORDING = 2;

void ShowError(const QString& text) {
    std::fputs((QStringLiteral("lunafer: ") + text + QStringLiteral("\n")).toLocal8Bit().constData(), stderr);
    qt::RunMessageBox(QMessageBox::Critical, QStringLiteral("Lunafer"), text, nullptr);
}

// What lunafer gives its HID stack: hidraw, the simulation's dongle, and the event loop for a
// replay's window events.
class WindowHost final : public stack::Host {
public:
    WindowHost(Simulation* simulation, ReplayWindowEvents& replayed) : simulation_(simulation), replayed_(replayed) {}

    std::unique_ptr<HidSystem> MakeMachineHid() override { return std::make_unique<linux_hid::HidrawSystem>(); }
    std::unique_ptr<HidSystem> MakeVirtualHid() override {
        return std::make_unique<ForwardingHidSystem>(simulation_->hid());
    }
    void PostWindowEvent(const record::WindowEvent& event, std::int64_t /*delayUs*/) override { replayed_.Post(event); }

private:
    Simulation* simulation_;
    ReplayWindowEvents& replayed_;
};

stack::Plan PlanOf(const CommandLine& options) {
    stack::Plan plan;
    plan.program = "lunafer";
    plan.window = true;
    plan.source = !options.replayFile.isEmpty()    ? stack::Source::Replay
                  : options.mode == Mode::Simulate ? stack::Source::Virtual
                                                   : stack::Source::Machine;
    if (!options.recordFile.isEmpty()) {
        plan.recordFile = options.recordFile.toStdString();
    }
    if (!options.replayFile.isEmpty()) {
        plan.replayFile = options.replayFile.toStdString();
        plan.shownReplayFile = ShownArgument(options.replayFile.toStdString());
        plan.replaySpeed = options.replaySpeed;
    }
    return plan;
}

}  // namespace

void ReplayWindowEvents::Post(const record::WindowEvent& event) {
    QTimer::singleShot(0, &context_, [this, event] { Deliver(event); });
}

void ReplayWindowEvents::Deliver(const record::WindowEvent& event) {
    if (const auto* departure = std::get_if<record::Departure>(&event)) {
        if (onDeparture_) {
            onDeparture_(departure->at);
        }
        return;
    }
    if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
        if (listener_) {
            listener_(device->kind);
        }
        return;
    }
    const auto* click = std::get_if<record::ButtonClick>(&event);
    if (click == nullptr) {
        return;  // the user's interrupt: only the station records one
    }
    if (window_ != nullptr) {
        if (auto* button = qobject_cast<QPushButton*>(window_->ControlWidget(click->controlId))) {
            button->click();
        }
    }
}

int RunSession(const CommandLine& options, Simulation* simulation) {
    const stack::Plan plan = PlanOf(options);
    ReplayWindowEvents replayed;
    WindowHost host(simulation, replayed);
    auto built = stack::HidStack::Build(PlanOf(options), host);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        ShowError(QString::fromStdString(failure->text));
        return EXIT_BAD_RECORDING;
    }
    stack::HidStack& hid = *std::get<std::unique_ptr<stack::HidStack>>(built);

    // The window's device events: the replay's, the simulation's, or udev's from the event loop.
    std::unique_ptr<linux_hid::UdevDeviceEvents> udev;
    std::optional<qt::SocketDelivery> delivery;
    DeviceEvents* events = &replayed;
    QList<QAction*> menu;
    if (plan.source == stack::Source::Virtual) {
        events = simulation;
        menu = {simulation->unplugAction(), simulation->plugAction()};
    } else if (plan.source == stack::Source::Machine) {
        udev = std::make_unique<linux_hid::UdevDeviceEvents>();
        delivery.emplace(*udev, udev->fd());
        events = udev.get();
    }
    stack::RecordingDeviceEvents recorded(*events, hid);

    qt::LunaferWindow* shown = nullptr;
    // The program went another way than the recording: say where, then close the window.
    replayed.SetDepartureHandler([&](const record::ReadError& departure) {
        ShowError(QString::fromStdString(record::DepartureText("program", plan.shownReplayFile, departure)));
        if (shown != nullptr) {
            shown->done(0);
        }
    });
    WindowSetup setup;
    setup.replaySpeed = hid.replaySpeed();
    setup.prepare = [&](qt::LunaferWindow& window) {
        shown = &window;
        replayed.SetWindow(&window);
        window.SetClickListener([&hid](int id) { hid.Clicked(id); });
    };
    const int code = RunWindow(hid.hid(), recorded, menu, setup);
    replayed.SetWindow(nullptr);
    const bool departed = hid.End().has_value();
    return code != 0 ? code : departed ? EXIT_BAD_RECORDING : 0;
}

}  // namespace lunafer::app
