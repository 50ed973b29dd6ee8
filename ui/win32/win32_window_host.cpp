#include "ui/win32/win32_window_host.h"

#include "hid/win32/wide_text.h"
#include "ui/resource_ids.h"
#include "ui/win32/about_box.h"
#include "ui/win32/placement.h"
#include "ui/win32/point_font.h"

namespace lunafer::win32 {

void Win32Control::SetWindowText(std::string_view utf8) {
    ::SetWindowTextW(window_, Utf8ToWide(utf8).c_str());
}

void Win32Control::SetDeviceText(const DeviceBytes& bytes) {
    ::SetWindowTextW(window_, AnsiToWide(bytes.view()).c_str());
}

void Win32Control::Hide() {
    ::ShowWindow(window_, SW_HIDE);
}

Win32WindowHost::Win32WindowHost(HINSTANCE instance, bool notified)
    : instance_(instance), icon_(::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))), notified_(notified) {}

// Only the font is deleted: LoadIconW returns a shared icon, which must not be destroyed.
Win32WindowHost::~Win32WindowHost() {
    if (statusFont_ != nullptr) {
        ::DeleteObject(statusFont_);
    }
}

// Reading clears the flag, so one request cannot also divert the next message.
bool Win32WindowHost::TakeDefaultRequest() {
    const bool requested = defaultRequested_;
    defaultRequested_ = false;
    return requested;
}

DialogControl* Win32WindowHost::GetDlgItem(int id) {
    auto found = controls_.find(id);
    if (found != controls_.end()) {
        return found->second.get();
    }
    HWND control = ::GetDlgItem(window_, id);
    if (control == nullptr) {
        return nullptr;
    }
    // The map holds the wrapper by unique_ptr, so the returned pointer stays valid while later ids
    // are added. A failed lookup is not stored and is tried again next time.
    return controls_.emplace(id, std::make_unique<Win32Control>(control)).first->second.get();
}

void Win32WindowHost::ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
    // Has to outlive the MessageBoxW call, because its hook centres the box when the box activates
    // inside that call.
    const MessageBoxPlacement overTheWindow(window_);
    ::MessageBoxW(window_, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), MB_OK | static_cast<UINT>(icon));
}

void Win32WindowHost::SetTimer(unsigned id, unsigned intervalMs) {
    ::SetTimer(window_, id, intervalMs, nullptr);
}

void Win32WindowHost::KillTimer(unsigned id) {
    ::KillTimer(window_, id);
}

bool Win32WindowHost::RegisterDeviceNotification(DeviceInterfaceClass deviceClass) {
    return !notified_ || notifications_.Watch(deviceClass);
}

void Win32WindowHost::OutputDebugLine(std::string_view line) {
    ::OutputDebugStringW(Utf8ToWide(line).c_str());
}

// The :: prefix selects the Win32 function; without it this method would call itself endlessly.
void Win32WindowHost::Sleep(unsigned milliseconds) {
    ::Sleep(milliseconds);
}

void Win32WindowHost::SetIcon(IconSize size) {
    const WPARAM which = size == IconSize::Big ? ICON_BIG : ICON_SMALL;
    ::SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon_));
}

void Win32WindowHost::SetControlFont(int controlId, const PointFont& font) {
    if (statusFont_ != nullptr) {
        ::DeleteObject(statusFont_);
    }
    // WM_SETFONT does not pass ownership, so the host keeps the handle until the next call or its
    // own destruction.
    statusFont_ = CreatePointFont(font.tenthsOfPoint, font.face);
    if (statusFont_ != nullptr) {
        ::SendDlgItemMessageW(window_, controlId, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_), TRUE);
    }
}

void Win32WindowHost::RemoveThickFrame() {
    const LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_STYLE);
    ::SetWindowLongPtrW(window_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_THICKFRAME));
}

bool Win32WindowHost::HasSystemMenu() {
    // FALSE asks for the window's own menu copy, which can be changed; TRUE would reset it and
    // drop appended items.
    return ::GetSystemMenu(window_, FALSE) != nullptr;
}

void Win32WindowHost::AppendSystemMenuSeparator() {
    ::AppendMenuW(::GetSystemMenu(window_, FALSE), MF_SEPARATOR, 0, nullptr);
}

void Win32WindowHost::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    ::AppendMenuW(::GetSystemMenu(window_, FALSE), MF_STRING, commandId, Utf8ToWide(text).c_str());
}

void Win32WindowHost::RunAboutBox() {
    RunAboutDialog(instance_, window_);
}

void Win32WindowHost::DefaultSysCommand(unsigned /*commandId*/, std::intptr_t /*parameter*/) {
    defaultRequested_ = true;
}

bool Win32WindowHost::IsIconic() {
    return ::IsIconic(window_) != FALSE;
}

PixelSize Win32WindowHost::ClientSize() {
    RECT client{};
    ::GetClientRect(window_, &client);
    return {static_cast<std::int32_t>(client.right - client.left),
            static_cast<std::int32_t>(client.bottom - client.top)};
}

PixelSize Win32WindowHost::LargeIconSize() {
    return {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
}

void Win32WindowHost::PaintMinimisedIcon(std::int32_t x, std::int32_t y) {
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = ::BeginPaint(window_, &paint);
    ::SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ::DrawIcon(dc, x, y, icon_);
    ::EndPaint(window_, &paint);
}

void Win32WindowHost::DefaultPaint() {
    defaultRequested_ = true;
}

}  // namespace lunafer::win32
