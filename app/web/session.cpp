#include "app/web/session.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <variant>

#include "app/web/page_imports.h"
#include "hid/record/bounded_recording.h"
#include "hid/record/record_replay.h"
#include "hid/record/recording_reader.h"
#include "hid/sim/virtual_hid_system.h"
#include "hid/web/web_hid_system.h"
#include "text/shown_text.h"
#include "ui/lunafer_dlg.h"
#include "ui/paced_window_host.h"
#include "ui/web/web_window_host.h"

namespace lunafer::web {
namespace {

// The session's recording lives in memory, within bounds (BoundedRecording); saving it writes it
// to the program's file system for the download, and takes it away again.
constexpr const char* kSessionRecording = "/session.hidrec";
constexpr std::string_view kCaption = "Lunafer";

sim::Scenario VirtualScenario() {
    sim::Scenario scenario;
    scenario.firmware.pollsPerStage = 5;  // two seconds in each pairing state: long enough to see
    return scenario;
}

// The window on one HID system, with what that system needs around it. Members are destroyed in
// reverse order: the dialog first, so that it lets go of its device before the system goes.
class Session {
public:
    explicit Session(SessionChoice choice) : choice_(std::move(choice)) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SessionChoice Run();

private:
    HidSystem* MakeHidSystem();
    HidSystem* Record(HidSystem& inner);
    std::optional<SessionChoice> Handle(const PageEvent& event);
    std::optional<SessionChoice> OpenRecording(int token);
    void SaveRecording();

    SessionChoice choice_;
    WebWindowHost host_;
    std::unique_ptr<WebHidSystem> webHid_;
    std::unique_ptr<sim::VirtualHidSystem> virtual_;
    sim::VirtualHidSystem::InterfaceId dongle_ = 0;
    std::unique_ptr<record::ReplaySession> replay_;
    std::unique_ptr<record::ReplayHidSystem> replayHid_;
    std::unique_ptr<PacedWindowHost> pacedHost_;
    std::unique_ptr<record::Recording> recording_;
    record::BoundedRecording* kept_ = nullptr;  // recording_'s output
    std::unique_ptr<CLunaferDlg> dialog_;
};

Session::~Session() {
    dialog_.reset();
    if (!choice_.recordingPath.empty()) {
        std::remove(choice_.recordingPath.c_str());
    }
}

HidSystem* Session::Record(HidSystem& inner) {
    auto output = std::make_unique<record::BoundedRecording>();
    record::BoundedRecording* kept = output.get();
    auto started =
        record::Recording::Start(std::move(output), "of this session", record::ProgramHeader("lunafer"), inner);
    if (auto* error = std::get_if<std::string>(&started)) {
        lunafer_page_notice(("This session is not recorded: " + *error).c_str());
        return &inner;
    }
    recording_ = std::move(std::get<std::unique_ptr<record::Recording>>(started));
    kept_ = kept;
    recording_->SetFailureHandler([](const std::string& message) { lunafer_page_notice(message.c_str()); });
    host_.SetClickListener([this](int id) { recording_->Clicked(id); });
    host_.SetDeviceChangeListener([this](DeviceChange change) {
        if (change != DeviceChange::None) {
            recording_->DeviceChanged(change);
        }
    });
    return &recording_->hid();
}

HidSystem* Session::MakeHidSystem() {
    switch (choice_.hid) {
        case HidChoice::WebHid:
            webHid_ = std::make_unique<WebHidSystem>();
            return Record(*webHid_);
        case HidChoice::VirtualDongle: {
            virtual_ = std::make_unique<sim::VirtualHidSystem>();
            dongle_ = sim::PopulateScenario(*virtual_, VirtualScenario());
            virtual_->SetPlugListener([](DeviceChange change) {
                lunafer_page_virtual_dongle(change == DeviceChange::Arrival ? 1 : 0);
                // Later, from the queue, as the system's own events come after the call that caused them.
                PostPageEvent({PageEventType::DeviceChange, static_cast<std::int32_t>(change)});
            });
            lunafer_page_virtual_dongle(1);
            return Record(*virtual_);
        }
        case HidChoice::Replay:
            break;
    }
    auto loaded = record::LoadReplay(choice_.recordingPath, choice_.recordingName, 1.0);
    if (const auto* error = std::get_if<std::string>(&loaded)) {
        host_.ShowMessageBox(*error, kCaption, MessageIcon::Error);
        return nullptr;
    }
    replay_ = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
    replay_->SetSleeper([](std::int64_t us) { emscripten_sleep(static_cast<unsigned>(us / 1000)); });
    replay_->SetLongestSleep(std::int64_t{LONGEST_REPLAY_SLEEP_MS} * 1000);
    replay_->SetEndHandler([] { PostPageEvent({PageEventType::ReplayEnded}); });
    // Every one comes inside a HID call: the page hears of it once the call has returned.
    replay_->SetWindowEventSink([](const record::WindowEvent& event, std::int64_t delayUs) {
        const int delayMs = static_cast<int>(std::min<std::int64_t>(delayUs / 1000, 3600 * 1000));
        if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
            PostPageEvent({PageEventType::DeviceChange, static_cast<std::int32_t>(device->kind)}, delayMs);
        } else if (const auto* click = std::get_if<record::ButtonClick>(&event)) {
            PostPageEvent({PageEventType::Click, click->controlId}, delayMs);
        } else if (std::holds_alternative<record::Departure>(event)) {
            PostPageEvent({PageEventType::ReplayDeparted});
        }  // the user's interrupt: only the station records one
    });
    replayHid_ = std::make_unique<record::ReplayHidSystem>(*replay_);
    lunafer_page_notice(("Replaying " + choice_.recordingName + " at its recorded pace.").c_str());
    return replayHid_.get();
}

SessionChoice Session::Run() {
    lunafer_page_mode(static_cast<int>(choice_.hid));
    HidSystem* hid = MakeHidSystem();
    if (hid == nullptr) {
        return {};
    }
    WindowHost* host = &host_;
    if (replay_) {
        pacedHost_ = std::make_unique<PacedWindowHost>(host_, replay_->speed());
        host = pacedHost_.get();
    }
    dialog_ = std::make_unique<CLunaferDlg>(*host, *hid);
    host_.SetDialog(dialog_.get());
    dialog_->OnInitDialog();
    host_.Show();
    for (;;) {
        if (std::optional<SessionChoice> next = Handle(host_.RunUntilPageEvent())) {
            return *std::move(next);
        }
    }
}

std::optional<SessionChoice> Session::Handle(const PageEvent& event) {
    switch (event.type) {
        case PageEventType::UseWebHid:
            return SessionChoice{HidChoice::WebHid, {}, {}};
        case PageEventType::UseVirtualDongle:
            return SessionChoice{HidChoice::VirtualDongle, {}, {}};
        case PageEventType::OpenRecording:
            return OpenRecording(event.a);
        case PageEventType::SaveRecording:
            if (recording_) {
                SaveRecording();
            }
            return std::nullopt;
        case PageEventType::UnplugVirtualDongle:
        case PageEventType::PlugVirtualDongle:
            if (virtual_) {
                if (event.type == PageEventType::PlugVirtualDongle) {
                    virtual_->Plug(dongle_);
                } else {
                    virtual_->Unplug(dongle_);
                }
            }
            return std::nullopt;
        case PageEventType::ReplayDeparted:
            if (replay_ && replay_->departure()) {
                const record::ReadError& departure = *replay_->departure();
                lunafer_page_notice("The replay has stopped.");
                host_.ShowMessageBox(record::DepartureText("program", choice_.recordingName, departure), kCaption,
                                     MessageIcon::Error);
            }
            return std::nullopt;
        case PageEventType::ReplayEnded:
            host_.OutputDebugLine(record::REPLAY_ENDED_TEXT);
            lunafer_page_notice(record::REPLAY_ENDED_TEXT.data());
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void Session::SaveRecording() {
    {
        std::ofstream out(kSessionRecording, std::ios::binary | std::ios::trunc);
        out << kept_->Text();
        if (!out.flush()) {
            lunafer_page_notice("The recording could not be saved: the page's memory is full.");
            return;
        }
    }
    lunafer_page_download(kSessionRecording);
    std::remove(kSessionRecording);
}

std::optional<SessionChoice> Session::OpenRecording(int token) {
    const std::string path = "/recording-" + std::to_string(token) + ".hidrec";
    char name[256] = {};
    char refusal[512] = {};
    const int taken = lunafer_page_take_file(token, path.c_str(), name, sizeof name, refusal, sizeof refusal);
    if (taken == PAGE_FILE_REFUSED) {
        lunafer_page_notice((ShownArgument(name) + " " + ShownArgument(refusal)).c_str());
    }
    if (taken != PAGE_FILE_TAKEN) {
        return std::nullopt;
    }
    std::optional<record::ReadError> error;
    {
        std::ifstream in(path, std::ios::binary);
        error = in ? record::CheckRecording(in) : record::ReadError{0, "the file cannot be read"};
    }
    if (error) {
        std::remove(path.c_str());
        // Nothing else changes: the window goes on as it was.
        host_.ShowMessageBox(record::CannotReplayText(ShownArgument(name), *error), kCaption, MessageIcon::Error);
        return std::nullopt;
    }
    return SessionChoice{HidChoice::Replay, path, ShownArgument(name)};
}

}  // namespace

SessionChoice RunSession(const SessionChoice& choice) {
    Session session(choice);
    return session.Run();
}

}  // namespace lunafer::web
