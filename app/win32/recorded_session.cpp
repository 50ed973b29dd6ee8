#include "app/win32/recorded_session.h"

#include <filesystem>

#include "app/win32/warning.h"
#include "hid/win32/device_change_message.h"
#include "hid/win32/wide_text.h"
#include "text/shown_text.h"
#include "ui/paced_window_host.h"

namespace lunafer::win32 {
namespace {

constexpr int EXIT_BAD_RECORDING = 2;

}  // namespace

std::optional<std::wstring> RecordedSession::Prepare(const WindowOptions& options, HidSystem& platform) {
    platform_ = &platform;
    if (options.recordFile) {
        file_ = *options.recordFile;
        auto started =
            record::Recording::Start(std::filesystem::path(file_), record::ProgramHeader("lunafer"), platform);
        if (const auto* error = std::get_if<std::string>(&started)) {
            return Utf8ToWide(ShownArgument(*error));  // it names the file
        }
        recording_ = std::move(std::get<std::unique_ptr<record::Recording>>(started));
        // A full disk or a file that went away: said once when it happens, and again at the end.
        recording_->SetFailureHandler([](const std::string& message) { Warn(ShownArgument(message)); });
    }
    if (options.replayFile) {
        file_ = *options.replayFile;
        speed_ = options.replaySpeed;
        auto loaded = record::LoadReplay(std::filesystem::path(file_), ShownFile(), speed_);
        if (const auto* error = std::get_if<std::string>(&loaded)) {
            return Utf8ToWide(*error);
        }
        session_ = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
        // The window's thread answers the calls: no recorded wait may freeze it.
        session_->SetLongestSleep(std::int64_t{LONGEST_REPLAY_SLEEP_MS} * 1000);
        replayHid_ = std::make_unique<record::ReplayHidSystem>(*session_);
    }
    return std::nullopt;
}

std::string RecordedSession::ShownFile() const {
    return WideToUtf8(ShownArgument(file_));
}

MainDialogHooks RecordedSession::Hooks() {
    MainDialogHooks hooks;
    if (recording_) {
        hooks.clicked = [this](int id) { recording_->Clicked(id); };
        hooks.deviceChanged = [this](DeviceChange change) { recording_->DeviceChanged(change); };
    }
    if (session_) {
        hooks.pace = speed_;
        hooks.created = [this](HWND window) {
            window_ = window;
            // Posted messages come before the next WM_TIMER, as the system's own events would.
            session_->SetWindowEventSink([this](const record::WindowEvent& event, std::int64_t /*delayUs*/) {
                if (const auto* departure = std::get_if<record::Departure>(&event)) {
                    departure_ = departure->at;
                    ::PostMessageW(window_, WM_REPLAY_DEPARTED, 0, 0);
                    return;
                }
                if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
                    ::PostMessageW(window_, WM_POSTED_DEVICECHANGE, MessageOfDeviceChange(device->kind), 0);
                    return;
                }
                const auto* click = std::get_if<record::ButtonClick>(&event);
                if (click == nullptr) {
                    return;  // the user's interrupt: only the station records one
                }
                const int id = click->controlId;
                ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(window_, id)));
            });
        };
        hooks.departed = [this](HWND window) { ReportDeparture(window); };
    }
    return hooks;
}

void RecordedSession::Finish() {
    if (const std::optional<std::string> notice = recording_ ? recording_->ExitNotice() : std::nullopt) {
        Warn(ShownArgument(*notice));
    }
}

void RecordedSession::ReportDeparture(HWND window) {
    if (!departure_) {
        return;
    }
    exitCode_ = EXIT_BAD_RECORDING;
    const std::wstring text = Utf8ToWide(record::DepartureText("program", ShownFile(), *departure_));
    departure_.reset();
    ::MessageBoxW(window, text.c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
    ::EndDialog(window, EXIT_BAD_RECORDING);
}

}  // namespace lunafer::win32
