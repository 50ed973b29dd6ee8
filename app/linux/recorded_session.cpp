#include "app/linux/recorded_session.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/linux/run.h"
#include "hid/record/recording_hid.h"
#include "lunafer_version.h"
#include "text/shown_argument.h"
#include "ui/lunafer_dlg.h"
#include "ui/qt/logging.h"

namespace lunafer::app {
namespace {

constexpr int EXIT_BAD_RECORDING = 2;

// A file name as the user gave it, shown by the rule for arguments: no control character.
QString Shown(const std::string& text) {
    return QString::fromStdString(ShownArgument(text));
}

void ShowError(const QString& text) {
    std::fputs((QStringLiteral("lunafer: ") + text + QStringLiteral("\n")).toLocal8Bit().constData(), stderr);
    QMessageBox::critical(nullptr, QStringLiteral("Lunafer"), text);
}

}  // namespace

void RecordingDeviceEvents::SetListener(Listener listener) {
    if (!listener) {
        inner_.SetListener({});
        return;
    }
    inner_.SetListener([this, listener = std::move(listener)](DeviceChange change) {
        if (change != DeviceChange::None) {
            writer_.Append(record::DeviceEvent{change});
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

int RunRecordedWindow(const CommandLine& options, HidSystem& hid, qt::DeviceEvents& events,
                      const QList<QAction*>& extraMenuActions) {
    if (options.recordFile.isEmpty()) {
        return RunWindow(hid, events, extraMenuActions);
    }
    auto created = record::RecordingWriter::Create(
        options.recordFile.toStdString(),
        {record::RECORDING_FORMAT_VERSION, "lunafer", LUNAFER_VERSION, record::ThisPlatform()});
    if (const auto* error = std::get_if<std::string>(&created)) {
        ShowError(Shown(*error));  // it names the file
        return EXIT_BAD_RECORDING;
    }
    record::RecordingWriter& writer = *std::get<std::unique_ptr<record::RecordingWriter>>(created);
    // A full disk or a file that went away: said once when it happens, as a warning (standard
    // error and the window's log), and again when the window closes.
    writer.SetFailureHandler([](const std::string& message) { qCWarning(lcLunafer).noquote() << Shown(message); });
    record::RecordingHidSystem recordingHid(hid, writer, WANTED_VID, WANTED_PID);
    RecordingDeviceEvents recordingEvents(events, writer);
    WindowSetup setup;
    setup.prepare = [&writer](qt::LunaferWindow& window) {
        window.SetClickListener([&writer](int id) { writer.Append(record::ButtonClick{id}); });
    };
    const int code = RunWindow(recordingHid, recordingEvents, extraMenuActions, setup);
    if (const std::optional<std::string> notice = writer.ExitNotice()) {
        qCWarning(lcLunafer).noquote() << Shown(*notice);
    }
    return code;
}

int RunReplayWindow(const CommandLine& options) {
    auto loaded = record::ReplaySession::Load(options.replayFile.toStdString(), options.replaySpeed);
    if (const auto* error = std::get_if<record::ReadError>(&loaded)) {
        ShowError(QStringLiteral("Cannot replay %1%2: %3.")
                      .arg(Shown(options.replayFile.toStdString()),
                           error->line > 0 ? QStringLiteral(", line %1").arg(error->line) : QString(),
                           QString::fromStdString(error->message)));
        return EXIT_BAD_RECORDING;
    }
    record::ReplaySession& session = *std::get<std::unique_ptr<record::ReplaySession>>(loaded);
    record::ReplayHidSystem hid(session);
    ReplayWindowEvents events(session);
    qt::LunaferWindow* shown = nullptr;
    int exitCode = 0;
    // The program went another way than the recording: say where, then close the window.
    events.SetDepartureHandler([&](const record::ReadError& departure) {
        exitCode = EXIT_BAD_RECORDING;
        ShowError(QStringLiteral("The program departs from the recording %1 at line %2: %3")
                      .arg(Shown(options.replayFile.toStdString()))
                      .arg(departure.line)
                      .arg(QString::fromStdString(departure.message)));
        if (shown != nullptr) {
            shown->done(0);
        }
    });
    session.SetEndHandler([] {
        qCDebug(lcLunafer) << "Replay: the recording has been played to its end; the dongle now counts as unplugged.";
    });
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
