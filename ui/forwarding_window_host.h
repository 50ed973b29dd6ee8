#pragma once

#include "ui/window_host.h"

namespace lunafer {

// A window host that passes every call to `inner`: a wrapper derives from it and overrides only
// the calls it changes, as ForwardingHidSystem does for the HID systems.
class ForwardingWindowHost : public WindowHost {
public:
    explicit ForwardingWindowHost(WindowHost& inner) : inner_(inner) {}

    DialogControl* GetDlgItem(int id) override { return inner_.GetDlgItem(id); }
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override {
        inner_.ShowMessageBox(text, caption, icon);
    }
    void SetTimer(unsigned id, unsigned intervalMs) override { inner_.SetTimer(id, intervalMs); }
    void KillTimer(unsigned id) override { inner_.KillTimer(id); }
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override {
        return inner_.RegisterDeviceNotification(deviceClass);
    }
    void OutputDebugLine(std::string_view line) override { inner_.OutputDebugLine(line); }
    void Sleep(unsigned milliseconds) override { inner_.Sleep(milliseconds); }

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
};

}  // namespace lunafer
