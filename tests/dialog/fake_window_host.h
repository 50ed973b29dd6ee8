#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/null_window_host.h"
#include "ui/colour_rules.h"
#include "ui/lunafer_dlg.h"
#include "ui/window_host.h"

namespace lunafer::testing {

class FakeWindowHost;

// What one repaint showed: the text and the colour the dialog's rule gave for it.
struct Paint {
    std::string text;
    std::optional<ColorRef> colour;
};

class FakeControl final : public DialogControl {
public:
    FakeControl(FakeWindowHost& host, int id, std::string text) : host_(host), id_(id), text_(std::move(text)) {}
    void SetWindowText(std::string_view utf8) override;
    void SetDeviceText(const DeviceBytes& bytes) override;
    void Hide() override { hidden_ = true; }

    const std::string& text() const { return text_; }
    bool hidden() const { return hidden_; }
    bool deviceText() const { return deviceText_; }
    const std::vector<Paint>& paints() const { return paints_; }

private:
    void Repaint();

    FakeWindowHost& host_;
    int id_;
    std::string text_;
    bool hidden_ = false;
    bool deviceText_ = false;
    std::vector<Paint> paints_;
};

struct MessageBoxShown {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

// Records everything the dialog asks of its window. Setting a text repaints the control at once
// and asks the dialog's colour rule, as the real hosts do.
class FakeWindowHost final : public NullWindowHost {
public:
    FakeWindowHost();

    void Attach(const CLunaferDlg* dialog) { dialog_ = dialog; }

    FakeControl& control(int id) { return *controls_.at(id); }
    const std::string& Text(int id) { return control(id).text(); }
    // Colour of the control's last repaint; what a user sees now.
    std::optional<ColorRef> Colour(int id);
    // Every event the dialog reaches while the next message boxes are open (one action per box).
    void WhileNextMessageBoxIsOpen(std::function<void()> action) { boxActions_.push_back(std::move(action)); }
    bool TimerRunning(unsigned id) const { return timers_.contains(id); }
    unsigned TimerInterval(unsigned id) const { return timers_.at(id); }

    std::vector<MessageBoxShown> messageBoxes;
    std::vector<std::string> debugLines;
    std::vector<unsigned> sleeps;
    std::vector<DeviceInterfaceClass> registrations;
    std::vector<std::string> systemMenu;  // "-" for a separator
    std::vector<IconSize> iconsSet;
    std::optional<std::pair<int, std::string>> fontSet;
    int timerStarts = 0;
    int timerKills = 0;
    int aboutBoxesRun = 0;
    std::vector<unsigned> defaultSysCommands;
    bool thickFrameRemoved = false;
    bool registrationsSucceed = true;
    bool hasSystemMenu = true;
    bool iconic = false;
    bool keepPaintHistory = true;  // off for long runs: each control then keeps its last paint only
    PixelSize clientSize{};
    std::optional<std::pair<int, int>> iconPaintedAt;
    int defaultPaints = 0;

    // WindowHost
    DialogControl* GetDlgItem(int id) override;
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(unsigned id) override;
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override;
    void OutputDebugLine(std::string_view line) override { debugLines.emplace_back(line); }
    void Sleep(unsigned milliseconds) override { sleeps.push_back(milliseconds); }
    void SetIcon(IconSize size) override { iconsSet.push_back(size); }
    void SetControlFont(int controlId, const PointFont& font) override;
    void RemoveThickFrame() override { thickFrameRemoved = true; }
    bool HasSystemMenu() override { return hasSystemMenu; }
    void AppendSystemMenuSeparator() override { systemMenu.emplace_back("-"); }
    void AppendSystemMenuItem(unsigned, std::string_view text) override { systemMenu.emplace_back(text); }
    void RunAboutBox() override { ++aboutBoxesRun; }
    void DefaultSysCommand(unsigned commandId, std::intptr_t) override { defaultSysCommands.push_back(commandId); }
    bool IsIconic() override { return iconic; }
    PixelSize ClientSize() override { return clientSize; }
    void PaintMinimisedIcon(std::int32_t x, std::int32_t y) override { iconPaintedAt = {x, y}; }
    void DefaultPaint() override { ++defaultPaints; }

private:
    friend class FakeControl;
    std::optional<ColorRef> AskColour(int id) const;

    const CLunaferDlg* dialog_ = nullptr;
    std::map<int, std::unique_ptr<FakeControl>> controls_;
    std::map<unsigned, unsigned> timers_;
    std::deque<std::function<void()>> boxActions_;
};

}  // namespace lunafer::testing
