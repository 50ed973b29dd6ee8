#pragma once

#include <array>

#include "ui/window_host.h"

namespace lunafer::bench {

// A window that takes everything and keeps nothing, so only the dialog's own work is measured.
class NullWindowHost final : public WindowHost {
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
    class Control final : public DialogControl {
    public:
        void SetWindowText(std::string_view) override {}
        void SetDeviceText(std::string_view) override {}
        void Hide() override {}
    };
    Control control_;
};

}  // namespace lunafer::bench
