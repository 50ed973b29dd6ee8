#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "hid/win32/wide_text.h"
#include "tests/win32/lunafer_under_test.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

INT_PTR CALLBACK NoHandling(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return FALSE;
}

// The About box of the built Lunafer.exe, made from its own template with the system's default
// dialog font: the second line is drawn within its 114 x 8 control.
TEST(AboutLineTest, TheSecondLineFitsItsControl) {
    HMODULE module = LoadLibraryExW(g_lunaferPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HWND box = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, NoHandling, 0);
    ASSERT_NE(box, nullptr) << "error " << GetLastError();

    // The control at the second line's place in the template: 42, 26 in dialog units.
    RECT place{42, 26, 0, 0};
    MapDialogRect(box, &place);
    HWND control = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
        if (rect.left == place.left && rect.top == place.top) {
            control = child;
        }
    }
    ASSERT_NE(control, nullptr);
    wchar_t text[128] = {};
    GetWindowTextW(control, text, 128);
    const std::wstring line = text;
    EXPECT_EQ(line, win32::Utf8ToWide(texts::ABOUT_SECOND_LINE));

    RECT client{};
    GetClientRect(control, &client);
    RECT inDialogUnits{0, 0, 114, 8};
    MapDialogRect(box, &inDialogUnits);
    EXPECT_EQ(client.right, inDialogUnits.right);

    HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE drawn{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &drawn));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    EXPECT_LE(drawn.cx, client.right) << "the line is " << drawn.cx << " pixels wide";
    EXPECT_LE(drawn.cy, client.bottom + 2);

    DestroyWindow(box);
    FreeLibrary(module);
}

}  // namespace
}  // namespace lunafer::testing
