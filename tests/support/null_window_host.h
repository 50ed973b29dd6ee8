#pragma once

#include "ui/window_host.h"

namespace lunafer::testing {

// A window that takes every call and does nothing with it: boxes close at once, timers never
// fire, registrations succeed, controls keep no text. The benchmark runs the dialog on it as it
// is; a test's or the fuzzer's host derives from it and overrides only what it watches.
class NullWindowHost : public WindowHost {
public:
    DialogControl* GetDlgItem(int) override { return &control_; }
    void ShowMessageBox(std::string_view, std::string_view, MessageIcon) override {}
    void SetTimer(unsigned, unsigned) override {}
    void KillTimer(unsigned) override {}
    bool RegisterDeviceNotification(DeviceInterfaceClass) override { return true; }
    void OutputDebugLine(std::string_view) override {}
    void Sleep(unsigned) override {}
    void SetIcon(IconSize) override {}
    void SetControlFont(int, const PointFont&) override {}
    void RemoveThickFrame() override {}
    bool HasSystemMenu() override { return true; }
    void AppendSystemMenuSeparator() override {}
    void AppendSystemMenuItem(unsigned, std::string_view) override {}
    void RunAboutBox() override {}
    void DefaultSysCommand(unsigned, std::intptr_t) override {}
    bool IsIconic() override { return false; }
    PixelSize ClientSize() override { return {}; }
    PixelSize LargeIconSize() override { return {32, 32}; }
    void PaintMinimisedIcon(std::int32_t, std::int32_t) override {}
    void DefaultPaint() override {}

private:
    class NullControl final : public DialogControl {
    public:
        void SetWindowText(std::string_view) override {}
        void SetDeviceText(const DeviceBytes&) override {}
        void Hide() override {}
    };
    NullControl control_;
};

}  // namespace lunafer::testing
