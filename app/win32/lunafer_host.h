#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/window_options.h"
#include "stack/hid_stack.h"
#include "ui/win32/main_dialog.h"

namespace lunafer::win32 {

// The HID stack Lunafer.exe's options ask for: the machine's dongle, or a replay; recorded with
// --record.
stack::Plan PlanOf(const WindowOptions& options);

// What Lunafer.exe gives its HID stack: SetupAPI, and the window's message queue for a replay's
// window events: the recorded clicks and device events posted as WM_COMMAND and
// WM_POSTED_DEVICECHANGE, the way the system delivers them, and a departure as WM_REPLAY_DEPARTED,
// reported from the message loop. And the hooks that record what the window receives.
class LunaferHost final : public stack::Host {
public:
    std::unique_ptr<HidSystem> MakeMachineHid() override;
    std::unique_ptr<HidSystem> MakeVirtualHid() override { return nullptr; }  // no --simulate
    void PostWindowEvent(const record::WindowEvent& event, std::int64_t delayUs) override;

    MainDialogHooks Hooks(stack::HidStack& stack);

private:
    // Posted messages come before the next WM_TIMER, as the system's own events would. Those that
    // come before the window exists wait for it.
    void Post(const record::WindowEvent& event);
    // From the message loop: the box, then the end of the window.
    void ReportDeparture(HWND window, const std::string& shownFile);

    HWND window_ = nullptr;
    std::vector<record::WindowEvent> early_;
    std::optional<record::ReadError> departure_;  // posted, not yet reported
};

}  // namespace lunafer::win32
