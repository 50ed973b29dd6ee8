#include "app/linux/recorded_session.h"

#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/linux/run.h"
#include "hid/logging_hid_system.h"
#include "hid/record/record_replay.h"
#include "text/shown_text.h"
#include "ui/lunafer_dlg.h"
#include "ui/paced_window_host.h"
#include "ui/qt/logging.h"
#include "ui/qt/message_box.h"
#include "ui/qt/utf8_text.h"

namespace lunafer::app {
namespace {

constexpr int EXIT_BAD_RECORDING = 2;

// A file name as the user gave it, shown by the rule for arguments: no control character.
QString Shown(const std::string& text) {
    return QString::fromStdString(ShownArgument(text));
}

void ShowError(const QString& text) {
    std::fputs((QStringLiteral("lunafer: ") + text + QStringLiteral("\n")).toLocal8Bit().constData(), stderr);
    qt::RunMessageBox(QMessageBox::Critical, QStringLiteral("Lunafer"), text, nullptr);
}

}  // namespace

void RecordingDeviceEvents::SetListener(Listener listener) {
    if (!listener) {
        inner_.SetListener({});
        return;
    }
    inner_.SetListener([this, listener = std::move(listener)](DeviceChange change) {
        if (change != DeviceChange::None) {
            recording_.DeviceChanged(change);
        }
        listener(change);
    });
}

ReplayWindowEvents::ReplayWindowEvents(record::ReplaySession& session) : session_(session) {
    session_.SetWindowEventSink([this](const record::WindowEvent& event, std::int64_t /*delayUs*/) {
        // From the event loop, as the system delivers its events, and before the next timer tick
        // whatever the speed: the file has the event before the calls that follow it.
        QTimer::singleShot(0, &context_, [this, event] { Deliver(event); });
    });
}

ReplayWindowEvents::~ReplayWindowEvents() {
    session_.SetWindowEventSink({});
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
    const int id = click->controlId;
    if (window_ != nullptr) {
        if (auto* button = qobject_cast<QPushButton*>(window_->ControlWidget(id))) {
            button->click();
        }
    }
}

int RunRecordedWindow(const CommandLine& options, HidSystem& machineHid, qt::DeviceEvents& events,
                      const QList<QAction*>& extraMenuActions) {
    LoggingHidSystem hid(machineHid);
    if (options.recordFile.isEmpty()) {
        return RunWindow(hid, events, extraMenuActions);
    }
    auto started = record::Recording::Start(options.recordFile.toStdString(), record::ProgramHeader("lunafer"), hid);
    if (const auto* error = std::get_if<std::string>(&started)) {
        ShowError(Shown(*error));  // it names the file
        return EXIT_BAD_RECORDING;
    }
    record::Recording& recording = *std::get<std::unique_ptr<record::Recording>>(started);
    // A full disk or a file that went away: said once when it happens, as a warning (standard
    // error and the window's log), and again when the window closes.
    recording.SetFailureHandler([](const std::string& message) { qCWarning(lcLunafer).noquote() << Shown(message); });
    RecordingDeviceEvents recordingEvents(events, recording);
    WindowSetup setup;
    setup.prepare = [&recording](qt::LunaferWindow& window) {
        window.SetClickListener([&recording](int id) { recording.Clicked(id); });
    };
    const int code = RunWindow(recording.hid(), recordingEvents, extraMenuActions, setup);
    if (const std::optional<std::string> notice = recording.ExitNotice()) {
        qCWarning(lcLunafer).noquote() << Shown(*notice);
    }
    return code;
}

int RunReplayWindow(const CommandLine& options) {
    const std::string shownFile = ShownArgument(options.replayFile.toStdString());
    auto loaded = record::LoadReplay(options.replayFile.toStdString(), shownFile, options.replaySpeed);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        ShowError(QString::fromStdString(*error));
        return EXIT_BAD_RECORDING;
    }
    record::ReplaySession& session = *std::get<std::unique_ptr<record::ReplaySession>>(loaded);
    // The window's thread answers the calls: no recorded wait may freeze it.
    session.SetLongestSleep(std::int64_t{LONGEST_REPLAY_SLEEP_MS} * 1000);
    record::ReplayHidSystem replayed(session);
    LoggingHidSystem hid(replayed);
    ReplayWindowEvents events(session);
    qt::LunaferWindow* shown = nullptr;
    int exitCode = 0;
    // The program went another way than the recording: say where, then close the window.
    events.SetDepartureHandler([&](const record::ReadError& departure) {
        exitCode = EXIT_BAD_RECORDING;
        ShowError(QString::fromStdString(record::DepartureText("program", shownFile, departure)));
        if (shown != nullptr) {
            shown->done(0);
        }
    });
    session.SetEndHandler(
        [] { qt::WriteLine(diag::Category::Record, diag::Level::Debug, qt::FromUtf8(record::REPLAY_ENDED_TEXT)); });
    WindowSetup setup;
    setup.replaySpeed = options.replaySpeed;
    setup.prepare = [&](qt::LunaferWindow& window) {
        shown = &window;
        events.SetWindow(&window);
    };
    RunWindow(hid, events, {}, setup);
    return exitCode;
}

}  // namespace lunafer::app
