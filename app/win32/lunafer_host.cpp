#include "app/win32/lunafer_host.h"

#include "hid/win32/device_change_message.h"
#include "hid/win32/wide_text.h"
#include "hid/win32/win32_device_api.h"
#include "text/shown_text.h"

namespace lunafer::win32 {

stack::Plan PlanOf(const WindowOptions& options) {
    stack::Plan plan;
    plan.program = "lunafer";
    plan.window = true;
    if (options.recordFile) {
        plan.recordFile = std::filesystem::path(*options.recordFile);
    }
    if (options.replayFile) {
        plan.source = stack::Source::Replay;
        plan.replayFile = std::filesystem::path(*options.replayFile);
        plan.shownReplayFile = WideToUtf8(ShownArgument(*options.replayFile));
        plan.replaySpeed = options.replaySpeed;
    }
    return plan;
}

std::unique_ptr<HidSystem> LunaferHost::MakeMachineHid() {
    return MakeMachineHidSystem();
}

void LunaferHost::PostWindowEvent(const record::WindowEvent& event, std::int64_t /*delayUs*/) {
    if (window_ == nullptr) {
        early_.push_back(event);
        return;
    }
    Post(event);
}

void LunaferHost::Post(const record::WindowEvent& event) {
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
}

MainDialogHooks LunaferHost::Hooks(stack::HidStack& stack) {
    MainDialogHooks hooks;
    hooks.clicked = [&stack](int id) { stack.Clicked(id); };
    hooks.deviceChanged = [&stack](DeviceChange change) { stack.DeviceChanged(change); };
    if (stack.replay() != nullptr) {
        hooks.replayed = true;
        hooks.pace = stack.replaySpeed();
        hooks.created = [this](HWND window) {
            window_ = window;
            for (const record::WindowEvent& event : std::exchange(early_, {})) {
                Post(event);
            }
        };
        hooks.departed = [this, shownFile = stack.shownReplayFile()](HWND window) {
            ReportDeparture(window, shownFile);
        };
    }
    return hooks;
}

void LunaferHost::ReportDeparture(HWND window, const std::string& shownFile) {
    if (!departure_) {
        return;
    }
    const std::wstring text = Utf8ToWide(record::DepartureText("program", shownFile, *departure_));
    departure_.reset();
    ::MessageBoxW(window, text.c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
    ::EndDialog(window, IDCANCEL);
}

}  // namespace lunafer::win32
