#include "app/web/session.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <variant>

#include "app/web/page_imports.h"
#include "hid/forwarding_hid.h"
#include "hid/record/bounded_recording.h"
#include "hid/record/recording_reader.h"
#include "hid/sim/virtual_hid_system.h"
#include "hid/web/web_hid_system.h"
#include "stack/hid_stack.h"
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

// What the page gives its HID stack: WebHID, the virtual dongle, the page's queue for a replay's
// window events (each comes inside a HID call: the page hears of it once the call has returned),
// and a sleep that lets the browser run meanwhile.
class PageHost final : public stack::Host {
public:
    void SetVirtual(sim::VirtualHidSystem* virtualHid) { virtual_ = virtualHid; }

    std::unique_ptr<HidSystem> MakeMachineHid() override { return std::make_unique<WebHidSystem>(); }
    std::unique_ptr<HidSystem> MakeVirtualHid() override { return std::make_unique<ForwardingHidSystem>(*virtual_); }
    void PostWindowEvent(const record::WindowEvent& event, std::int64_t delayUs) override {
        const int delayMs = static_cast<int>(std::min<std::int64_t>(delayUs / 1000, 3600 * 1000));
        if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
            PostPageEvent({PageEventType::DeviceChange, static_cast<std::int32_t>(device->kind)}, delayMs);
        } else if (const auto* click = std::get_if<record::ButtonClick>(&event)) {
            PostPageEvent({PageEventType::Click, click->controlId}, delayMs);
        } else if (std::holds_alternative<record::Departure>(event)) {
            PostPageEvent({PageEventType::ReplayDeparted});
        }  // the user's interrupt: only the station records one
    }
    void SleepUs(std::int64_t us) override { emscripten_sleep(static_cast<unsigned>(us / 1000)); }

private:
    sim::VirtualHidSystem* virtual_ = nullptr;
};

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
    stack::Plan PlanOf(bool recorded);
    std::unique_ptr<stack::HidStack> MakeStack();
    std::optional<SessionChoice> Handle(const PageEvent& event);
    std::optional<SessionChoice> OpenRecording(int token);
    void SaveRecording();

    SessionChoice choice_;
    WebWindowHost host_;
    std::unique_ptr<sim::VirtualHidSystem> virtual_;
    sim::VirtualHidSystem::InterfaceId dongle_ = 0;
    PageHost pageHost_;
    std::unique_ptr<stack::HidStack> stack_;
    record::BoundedRecording* kept_ = nullptr;  // the recording's output
    std::unique_ptr<PacedWindowHost> pacedHost_;
    std::unique_ptr<CLunaferDlg> dialog_;
};

Session::~Session() {
    dialog_.reset();
    if (!choice_.recordingPath.empty()) {
        std::remove(choice_.recordingPath.c_str());
    }
}

stack::Plan Session::PlanOf(bool recorded) {
    stack::Plan plan;
    plan.program = "lunafer";
    plan.window = true;
    plan.source = choice_.hid == HidChoice::WebHid          ? stack::Source::Machine
                  : choice_.hid == HidChoice::VirtualDongle ? stack::Source::Virtual
                                                            : stack::Source::Replay;
    plan.replayFile = choice_.recordingPath;
    plan.shownReplayFile = choice_.recordingName;
    // Sessions on WebHID and the virtual dongle are kept, within bounds, for "Save a recording".
    if (recorded && plan.source != stack::Source::Replay) {
        auto output = std::make_unique<record::BoundedRecording>();
        kept_ = output.get();
        plan.recordOutput = std::move(output);
        plan.recordName = "of this session";
    }
    return plan;
}

std::unique_ptr<stack::HidStack> Session::MakeStack() {
    if (choice_.hid == HidChoice::VirtualDongle) {
        virtual_ = std::make_unique<sim::VirtualHidSystem>();
        dongle_ = sim::PopulateScenario(*virtual_, VirtualScenario());
        virtual_->SetPlugListener([](DeviceChange change) {
            lunafer_page_virtual_dongle(change == DeviceChange::Arrival ? 1 : 0);
            // Later, from the queue, as the system's own events come after the call that caused them.
            PostPageEvent({PageEventType::DeviceChange, static_cast<std::int32_t>(change)});
        });
        lunafer_page_virtual_dongle(1);
        pageHost_.SetVirtual(virtual_.get());
    }
    auto built = stack::HidStack::Build(PlanOf(true), pageHost_);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built);
        failure != nullptr && failure->kind == stack::HidStack::Failure::Kind::Recording) {
        lunafer_page_notice(("This session is not recorded: " + failure->text).c_str());
        kept_ = nullptr;
        built = stack::HidStack::Build(PlanOf(false), pageHost_);
    }
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        host_.ShowMessageBox(failure->text, kCaption, MessageIcon::Error);
        return nullptr;
    }
    auto made = std::move(std::get<std::unique_ptr<stack::HidStack>>(built));
    if (record::ReplaySession* replay = made->replay()) {
        replay->SetEndHandler([] { PostPageEvent({PageEventType::ReplayEnded}); });
        lunafer_page_notice(("Replaying " + choice_.recordingName + " at its recorded pace.").c_str());
    } else {
        host_.SetClickListener([this](int id) { stack_->Clicked(id); });
        host_.SetDeviceChangeListener([this](DeviceChange change) { stack_->DeviceChanged(change); });
    }
    return made;
}

SessionChoice Session::Run() {
    lunafer_page_mode(static_cast<int>(choice_.hid));
    stack_ = MakeStack();
    if (!stack_) {
        return {};
    }
    WindowHost* host = &host_;
    if (stack_->replay() != nullptr) {
        pacedHost_ = std::make_unique<PacedWindowHost>(host_, stack_->replaySpeed());
        host = pacedHost_.get();
    }
    dialog_ = std::make_unique<CLunaferDlg>(*host, stack_->hid());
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
            if (kept_ != nullptr) {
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
            if (const std::optional<std::string> departure = stack_->End()) {
                lunafer_page_notice("The replay has stopped.");
                host_.ShowMessageBox(*departure, kCaption, MessageIcon::Error);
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
