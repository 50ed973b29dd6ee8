/*
 * Stands in for the dialog's window and records what the dialog does to it. A text change stores
 * the text and then asks the dialog for its colour, so each paint pairs the two as they were at
 * that moment. A message box runs one queued test action before it returns, which lets a test
 * reach the dialog in the middle of a call. Timers are noted but do not fire.
 */
#include "tests/dialog/fake_window_host.h"

#include "ui/dialog_template.h"

namespace lunafer::testing {

void FakeControl::SetWindowText(std::string_view utf8) {
    text_ = utf8;
    deviceText_ = false;
    Repaint();
}

void FakeControl::SetDeviceText(const DeviceBytes& bytes) {
    text_ = bytes.view();
    deviceText_ = true;
    Repaint();
}

void FakeControl::Repaint() {
    if (!host_.keepPaintHistory) {
        paints_.clear();
    }
    paints_.push_back({text_, host_.AskColour(id_)});
}

FakeWindowHost::FakeWindowHost() {
    for (const ControlTemplate& t : MainDialogTemplate().controls) {
        if (t.id != -1) {
            controls_.emplace(t.id, std::make_unique<FakeControl>(*this, t.id, std::string(t.text)));
        }
    }
}

std::optional<ColorRef> FakeWindowHost::AskColour(int id) const {
    return dialog_ != nullptr ? dialog_->OnCtlColor(id) : std::nullopt;
}

std::optional<ColorRef> FakeWindowHost::Colour(int id) {
    const auto& paints = control(id).paints();
    return paints.empty() ? std::nullopt : paints.back().colour;
}

DialogControl* FakeWindowHost::GetDlgItem(int id) {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.get();
}

void FakeWindowHost::ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
    messageBoxes.push_back({std::string(text), std::string(caption), icon});
    if (!boxActions_.empty()) {
        // Taken off the queue before it runs, so a second box opened by the action gets the next
        // action, not this one again.
        auto action = std::move(boxActions_.front());
        boxActions_.pop_front();
        action();  // the box's own message loop delivers it
    }
}

void FakeWindowHost::SetTimer(unsigned id, unsigned intervalMs) {
    timers_[id] = intervalMs;
    ++timerStarts;
}

void FakeWindowHost::KillTimer(unsigned id) {
    timers_.erase(id);
    // Counted even when no such timer runs, so a test can notice a needless kill.
    ++timerKills;
}

bool FakeWindowHost::RegisterDeviceNotification(DeviceInterfaceClass deviceClass) {
    registrations.push_back(deviceClass);
    return registrationsSucceed;
}

void FakeWindowHost::SetControlFont(int controlId, const PointFont& font) {
    fontSet = std::make_pair(controlId, std::to_string(font.tenthsOfPoint) + " " + std::string(font.face));
}

}  // namespace lunafer::testing
