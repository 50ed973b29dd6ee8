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
// the tests' fakes; every call comes on the window's thread. Each call says whether it may run a
// nested message loop (deliver timer and device events, and clicks, to the dialog's handlers
// before it returns, as a message box does: the dialog stays consistent when it does), and what a
// host without that part of a window may leave to the default.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The control with this id of the main window; never null for the ids of its template.
    virtual DialogControl* GetDlgItem(int id) = 0;

    // Modal, with an OK button: nests a message loop until it is closed.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // Starts the timer, or restarts it when it already runs; its ticks come from the event loop.
    virtual void SetTimer(unsigned id, unsigned intervalMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // True when the window will receive arrival and removal events of this interface class.
    virtual bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) = 0;
    virtual void OutputDebugLine(std::string_view line) = 0;
    // Blocks the window's thread; delivers nothing (a fake may, and the dialog copes).
    virtual void Sleep(unsigned milliseconds) = 0;

    // Window chrome.
    // The program's icon, by size; a host whose platform names the icon itself leaves it.
    virtual void SetIcon(IconSize /*size*/) {}
    virtual void SetControlFont(int controlId, const PointFont& font) = 0;
    // A window whose size is fixed from the start leaves it.
    virtual void RemoveThickFrame() {}
    // False when the window has no system menu (the About entry then is not added).
    virtual bool HasSystemMenu() = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    virtual void AppendSystemMenuItem(unsigned commandId, std::string_view text) = 0;
    // Modal: nests a message loop until it is closed.
    virtual void RunAboutBox() = 0;
    // The platform's own handling of a system command (close, minimise); a window without such
    // commands of its own leaves it.
    virtual void DefaultSysCommand(unsigned /*commandId*/, std::intptr_t /*parameter*/) {}

    // Painting. A window that is never minimised (the page's) keeps every default: OnPaint then
    // asks for nothing but DefaultPaint.
    virtual bool IsIconic() { return false; }
    virtual PixelSize ClientSize() { return {}; }
    virtual PixelSize LargeIconSize() { return {32, 32}; }
    // Erases the background behind the icon and draws it at x, y of the client area.
    virtual void PaintMinimisedIcon(std::int32_t /*x*/, std::int32_t /*y*/) {}
    virtual void DefaultPaint() {}
};

}  // namespace lunafer
