#pragma once

#include <cstdint>
#include <string_view>

#include "hid/device_events.h"
#include "text/device_bytes.h"

namespace lunafer {

enum class MessageIcon : std::uint32_t { Error = 0x10, Warning = 0x30 };

enum class IconSize { Small = 0, Big = 1 };

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A font made from a size in tenths of a point, scaled for the screen.
struct PointFont {
    int tenthsOfPoint = 0;
    std::string_view face;
};

// A control of the main window. Owned by the host; the dialog keeps non-owning pointers.
class DialogControl {
public:
    // A text of the program's own (UTF-8). Setting it repaints the control, and the repaint asks
    // the dialog's colour rule.
    virtual void SetWindowText(std::string_view utf8) = 0;
    // 8-bit text as the dongle sent it; the host decodes it with the system's 8-bit encoding.
    virtual void SetDeviceText(const DeviceBytes& bytes) = 0;
    virtual void Hide() = 0;

protected:
    ~DialogControl() = default;
};

// What the dialog's logic asks of its window. Implemented by each platform's window host and by
// the tests' fake. Every call comes on the window's thread. Calls that block (message boxes, the
// About box, Sleep) may deliver timer and device events to the dialog before they return, as a
// nested message loop does.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The control with this id of the main window; never null for the ids of its template.
    virtual DialogControl* GetDlgItem(int id) = 0;

    virtual void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // Starts the timer, or restarts it when it already runs.
    virtual void SetTimer(unsigned id, unsigned intervalMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // True when the window will receive arrival and removal events of this interface class.
    virtual bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) = 0;
    virtual void OutputDebugLine(std::string_view line) = 0;
    virtual void Sleep(unsigned milliseconds) = 0;

    // Window chrome.
    virtual void SetIcon(IconSize size) = 0;  // the program's icon
    virtual void SetControlFont(int controlId, const PointFont& font) = 0;
    virtual void RemoveThickFrame() = 0;
    // False when the window has no system menu (the About entry then is not added).
    virtual bool HasSystemMenu() = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned commandId, std::string_view text) = 0;
    virtual void RunAboutBox() = 0;
    virtual void DefaultSysCommand(unsigned commandId, std::intptr_t parameter) = 0;

    // Painting.
    virtual bool IsIconic() = 0;
    virtual PixelSize ClientSize() = 0;
    virtual PixelSize LargeIconSize() = 0;
    // Erases the background behind the icon and draws it at x, y of the client area.
    virtual void PaintMinimisedIcon(std::int32_t x, std::int32_t y) = 0;
    virtual void DefaultPaint() = 0;
};

}  // namespace lunafer
