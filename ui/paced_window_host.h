#pragma once

#include "hid/dongle_exchange.h"
#include "ui/window_host.h"

namespace lunafer {

// In a replay the window's thread never sleeps longer than a poll period at once, whatever the
// speed or the recording says: the window must not freeze. The replay's own waits (a write's,
// a read's) are held to it too (ReplaySession::SetLongestSleep).
inline constexpr unsigned LONGEST_REPLAY_SLEEP_MS = POLL_INTERVAL_MS;

// The window host of a replay: passes everything on to the real host, but runs the dialog's
// timers and waits `speed` times faster, so a recorded session plays back in a fraction of its
// time. Speed 0 plays it at once: timers fire as soon as the event loop is free, waits are
// skipped. A slow speed stretches the timers, but no wait beyond LONGEST_REPLAY_SLEEP_MS.
class PacedWindowHost final : public WindowHost {
public:
    PacedWindowHost(WindowHost& inner, double speed) : inner_(inner), speed_(speed) {}

    DialogControl* GetDlgItem(int id) override { return inner_.GetDlgItem(id); }
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override {
        inner_.ShowMessageBox(text, caption, icon);
    }
    void SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(unsigned id) override { inner_.KillTimer(id); }
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override {
        return inner_.RegisterDeviceNotification(deviceClass);
    }
    void OutputDebugLine(std::string_view line) override { inner_.OutputDebugLine(line); }
    void Sleep(unsigned milliseconds) override;

    void SetIcon(IconSize size) override { inner_.SetIcon(size); }
    void SetControlFont(int controlId, const PointFont& font) override { inner_.SetControlFont(controlId, font); }
    void RemoveThickFrame() override { inner_.RemoveThickFrame(); }
    bool HasSystemMenu() override { return inner_.HasSystemMenu(); }
    void AppendSystemMenuSeparator() override { inner_.AppendSystemMenuSeparator(); }
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override {
        inner_.AppendSystemMenuItem(commandId, text);
    }
    void RunAboutBox() override { inner_.RunAboutBox(); }
    void DefaultSysCommand(unsigned commandId, std::intptr_t parameter) override {
        inner_.DefaultSysCommand(commandId, parameter);
    }

    bool IsIconic() override { return inner_.IsIconic(); }
    PixelSize ClientSize() override { return inner_.ClientSize(); }
    PixelSize LargeIconSize() override { return inner_.LargeIconSize(); }
    void PaintMinimisedIcon(std::int32_t x, std::int32_t y) override { inner_.PaintMinimisedIcon(x, y); }
    void DefaultPaint() override { inner_.DefaultPaint(); }

private:
    WindowHost& inner_;
    double speed_;
};

}  // namespace lunafer
