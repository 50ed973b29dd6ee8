#include "ui/win32/placement.h"

namespace lunafer::win32 {
namespace {

// The box being opened is activated once, right after its own initialisation placed it.
thread_local HHOOK g_hook = nullptr;

LRESULT CALLBACK CentreOnActivate(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        CentreOverOwner(reinterpret_cast<HWND>(wParam));
        // Once is enough: a nested box brings its own placement.
        ::UnhookWindowsHookEx(g_hook);
        const HHOOK done = g_hook;
        g_hook = nullptr;
        return ::CallNextHookEx(done, code, wParam, lParam);
    }
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

void CentreOn(HWND window, const RECT& over, const RECT& workArea) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    const POINT at = CentredPosition(rect.right - rect.left, rect.bottom - rect.top, over, workArea);
    ::SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOverOwner(HWND window) {
    const HWND owner = ::GetWindow(window, GW_OWNER);
    if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        RECT ownerRect{};
        ::GetWindowRect(owner, &ownerRect);
        CentreOn(window, ownerRect, WorkAreaOf(owner));
    } else {
        // An owner not shown yet (a box raised while it initialises) has no place to centre on.
        const RECT area = WorkAreaOf(window);
        CentreOn(window, area, area);
    }
}

MessageBoxPlacement::MessageBoxPlacement(HWND owner) : hook_(nullptr) {
    if (owner != nullptr && g_hook == nullptr) {
        g_hook = ::SetWindowsHookExW(WH_CBT, CentreOnActivate, nullptr, ::GetCurrentThreadId());
        hook_ = g_hook;
    }
}

MessageBoxPlacement::~MessageBoxPlacement() {
    if (hook_ != nullptr && g_hook == hook_) {
        ::UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
}

}  // namespace lunafer::win32
