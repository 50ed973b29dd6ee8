#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "hid/device_change.h"
#include "ui/colour_rules.h"
#include "ui/dialog_units.h"
#include "ui/web/page_events.h"
#include "ui/window_host.h"

namespace lunafer {
class CLunaferDlg;
}

namespace lunafer::web {

// The main window as page elements, laid out from template 102, and its message loop over the
// page's event queue. One per dialog: making it empties the page's window, destroying it stops
// its timers and drops its queued events.
//
// The loop is a Windows GUI thread's: RunUntilPageEvent hands window events (timer ticks, device
// changes, clicks, system commands) to the dialog's handlers until an event for the composition
// root comes. A message box or the About box runs a nested loop that delivers window events too
// and keeps the root's events for later. Sleep waits without delivering anything, as Sleep does.
class WebWindowHost final : public WindowHost {
public:
    WebWindowHost();
    ~WebWindowHost() override;
    WebWindowHost(const WebWindowHost&) = delete;
    WebWindowHost& operator=(const WebWindowHost&) = delete;

    void SetDialog(CLunaferDlg* dialog) { dialog_ = dialog; }
    // Heard before the dialog's handler: a click on a button, a device change as the window gets it.
    void SetClickListener(std::function<void(int controlId)> listener) { clickListener_ = std::move(listener); }
    void SetDeviceChangeListener(std::function<void(DeviceChange change)> listener) {
        deviceListener_ = std::move(listener);
    }

    // Delivers window events to the dialog until an event of the composition root comes.
    PageEvent RunUntilPageEvent();

    // The text colour a control is painted in now: the dialog's colour rule, if any.
    std::optional<ColorRef> ColourOf(int controlId) const;
    // Shows the window: once the dialog's start-up (OnInitDialog) has run, as a desktop window is
    // first shown; until then the page keeps it hidden.
    void Show();

    // WindowHost
    DialogControl* GetDlgItem(int id) override;
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(unsigned id) override;
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override;
    void OutputDebugLine(std::string_view line) override;
    void Sleep(unsigned milliseconds) override;
    // The page names its icon itself (index.html), has a fixed size from the start, no move, size
    // or close commands of its own, and is never minimised: those calls keep their defaults.
    void SetControlFont(int controlId, const PointFont& font) override;
    bool HasSystemMenu() override { return true; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void RunAboutBox() override;
    PixelSize ClientSize() override { return client_; }

private:
    class Control;

    void BuildControls();
    void Dispatch(const PageEvent& event);
    void RunUntilBoxCloses(int box);

    CLunaferDlg* dialog_ = nullptr;
    DialogBaseUnits units_;
    PixelSize client_;
    std::map<int, std::unique_ptr<Control>> controls_;
    std::deque<PageEvent> deferred_;  // the root's events that came while a box was open
    std::set<int> closedBoxes_;       // boxes closed while a box opened later was still open
    std::function<void(int)> clickListener_;
    std::function<void(DeviceChange)> deviceListener_;
};

}  // namespace lunafer::web
