#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/lunafer_app.h"
#include "hid/win32/wide_text.h"
#include "tests/win32/lunafer_under_test.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using win32::Utf8ToWide;
using win32::WideToUtf8;

// Waits up to `limitMs` for a condition that another process brings about.
bool WaitFor(const std::function<bool()>& condition, DWORD limitMs = 20000) {
    const ULONGLONG end = GetTickCount64() + limitMs;
    while (!condition()) {
        if (GetTickCount64() > end) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

std::string TextOf(HWND window) {
    wchar_t text[512] = {};
    const LRESULT length = SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return WideToUtf8(std::wstring(text, static_cast<std::size_t>(length)));
}

// Whether a control of another process has a text yet. GetWindowTextW reads what the system
// holds for a window of another process and sends it nothing, so a busy window cannot hold it up.
bool HasText(HWND control) {
    wchar_t text[8] = {};
    return control != nullptr && GetWindowTextW(control, text, 8) > 0;
}

// A dialog is shown once its initialisation has run, and takes clicks once it is enabled (a box
// of its own disables it while open).
bool ShownAndEnabled(HWND dialog) {
    return dialog != nullptr && IsWindowVisible(dialog) && IsWindowEnabled(dialog);
}

// A dialog-class window of the process with this caption, or null.
HWND FindDialog(DWORD process, std::string_view caption) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", Utf8ToWide(caption).c_str())) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process) {
            return window;
        }
    }
    return nullptr;
}

// The real Lunafer.exe, started for one test; ended by force if the test did not end it.
class LunaferWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + g_lunaferPath + L"\"" + ExtraArguments();
        ASSERT_TRUE(CreateProcessW(g_lunaferPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process_))
            << "cannot start " << WideToUtf8(g_lunaferPath) << ", error " << GetLastError();
        // A window found by its caption may still be in its initialisation: wait until it is shown,
        // the status line has its first text, and the program waits for input.
        ASSERT_TRUE(WaitFor([&] {
            main_ = FindDialog(process_.dwProcessId, texts::CAPTION_MAIN);
            return ShownAndEnabled(main_) && HasText(Item(IDC_CONN_STATUS));
        })) << "no initialised window captioned "
            << texts::CAPTION_MAIN;
        ASSERT_EQ(WaitForInputIdle(process_.hProcess, 20000), 0u) << "Lunafer.exe never waited for input";
    }

    void TearDown() override {
        if (process_.hProcess == nullptr) {
            return;
        }
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 10000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    HWND Item(int id) { return GetDlgItem(main_, id); }
    virtual std::wstring ExtraArguments() const { return {}; }

    // Waits for the dialog with this caption, owned by the main window, to be shown.
    HWND AwaitOwnedDialog(std::string_view caption) {
        HWND dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] { return ShownAndEnabled(dialog = FindDialog(process_.dwProcessId, caption)); }))
            << "no box captioned " << caption;
        if (dialog != nullptr) {
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), main_);
        }
        return dialog;
    }

    // Clicks a dialog's button as a user would, and waits until the dialog is gone and the main
    // window takes clicks again.
    void ClickToClose(HWND dialog, int buttonId) {
        HWND button = GetDlgItem(dialog, buttonId);
        ASSERT_NE(button, nullptr);
        PostMessageW(button, BM_CLICK, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) && ShownAndEnabled(main_); }));
    }

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

TEST_F(LunaferWindowTest, StartsDisconnectedWithAFixedFrame) {
    EXPECT_EQ(TextOf(Item(IDC_CONN_STATUS)), texts::DISCONNECTED);
    for (int id : {IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_DONGLE_STATE, IDC_DONGLE_PAR1, IDC_DONGLE_PAR2,
                   IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2}) {
        EXPECT_EQ(TextOf(Item(id)), texts::DEFAULT) << "control " << id;
    }
    EXPECT_EQ(TextOf(Item(IDC_ENTER_PAIRING)), "Enter pairing mode");
    EXPECT_EQ(TextOf(Item(IDC_CHANGE_PAIR_ADDR)), "Change pairing address");

    ASSERT_NE(Item(IDC_GET_HID_INFO), nullptr);
    EXPECT_FALSE(IsWindowVisible(Item(IDC_GET_HID_INFO)));
    EXPECT_TRUE(IsWindowVisible(main_));

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(main_, GWL_STYLE));
    EXPECT_EQ(style & WS_THICKFRAME, 0u);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_NE(style & WS_SYSMENU, 0u);
    EXPECT_NE(static_cast<DWORD>(GetWindowLongPtrW(main_, GWL_EXSTYLE)) & WS_EX_APPWINDOW, 0u);
}

TEST_F(LunaferWindowTest, TheAboutBoxOpensForItsSystemCommandsAndClosesWithOk) {
    for (WPARAM command : {WPARAM{0x0010}, WPARAM{0x0013}}) {
        SCOPED_TRACE(command);
        PostMessageW(main_, WM_SYSCOMMAND, command, 0);
        HWND about = AwaitOwnedDialog(texts::CAPTION_ABOUT);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(TextOf(GetDlgItem(about, IDOK)), texts::ABOUT_OK);
        EXPECT_FALSE(IsWindowEnabled(main_));
        ClickToClose(about, IDOK);
        EXPECT_TRUE(IsWindowEnabled(main_));
    }
    EXPECT_EQ(WaitForSingleObject(process_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Wine's own HID devices are none of ours: this is the path without a dongle.
TEST_F(LunaferWindowTest, PairingCommandsWithoutADongleSayItIsNotConnected) {
    for (int button : {IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR}) {
        SCOPED_TRACE(button);
        PostMessageW(Item(button), BM_CLICK, 0, 0);
        HWND box = AwaitOwnedDialog(texts::CAPTION_TIP);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), texts::DEVICE_NOT_CONNECTED);
        ClickToClose(box, IDOK);
    }
    EXPECT_EQ(TextOf(Item(IDC_CONN_STATUS)), texts::DISCONNECTED);
}

TEST_F(LunaferWindowTest, EscEndsTheProgram) {
    PostMessageW(main_, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// The words of a dialog template whose one control is of a class no one registered: the system
// cannot make such a dialog.
std::vector<WORD> UnmakeableDialogTemplate() {
    std::vector<WORD> words;
    const auto add = [&](std::initializer_list<DWORD> values, bool asDwords) {
        for (const DWORD value : values) {
            words.push_back(LOWORD(value));
            if (asDwords) {
                words.push_back(HIWORD(value));
            }
        }
    };
    add({WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0}, true);  // style, extended style
    add({1, 0, 0, 100, 50}, false);                         // one control; x, y, width, height
    add({0, 0, 0}, false);                                  // no menu, the dialog class, no caption
    if (words.size() % 2 != 0) {
        words.push_back(0);  // the control starts on a DWORD
    }
    add({WS_CHILD | WS_VISIBLE, 0}, true);
    add({0, 0, 50, 14, 1000}, false);  // x, y, width, height, id
    for (const wchar_t c : std::wstring_view(L"Lunafer.NoSuchClass")) {
        words.push_back(static_cast<WORD>(c));
    }
    add({0, 0, 0}, false);  // end of the class name, no text, no creation data
    return words;
}

// A copy of Lunafer.exe whose window template names a control class that does not exist: the
// dialog cannot be made. The program must end by itself with an exit code that says so, and show
// no box (one would hold it open).
TEST(LunaferWindowNotMadeTest, EndsWithAnErrorCodeAndNoBox) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring copy =
        std::wstring(folder) + L"Lunafer-unmakeable-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    ASSERT_TRUE(CopyFileW(g_lunaferPath.c_str(), copy.c_str(), FALSE)) << "error " << GetLastError();
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    ASSERT_NE(update, nullptr) << "error " << GetLastError();
    std::vector<WORD> dialog = UnmakeableDialogTemplate();
    ASSERT_TRUE(UpdateResourceW(update, RT_DIALOG, MAKEINTRESOURCEW(IDD_MAIN_DIALOG),
                                MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), dialog.data(),
                                static_cast<DWORD>(dialog.size() * sizeof(WORD))));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE)) << "error " << GetLastError();

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + copy + L"\"";
    ASSERT_TRUE(CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << "still running after 20 s: it shows something";
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, static_cast<DWORD>(win32::WINDOW_NOT_CREATED));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileW(copy.c_str());
}

// Lunafer.exe --replay: a recorded pairing (with its click on "Enter pairing mode") plays back
// in the real window without a dongle, then the dongle counts as unplugged.
class ReplayedLunaferTest : public LunaferWindowTest {
protected:
    std::wstring ExtraArguments() const override {
        return L" --replay \"" + g_recordingsDir + L"\\pair-click.hidrec\" --replay-speed 0";
    }
};

TEST_F(ReplayedLunaferTest, ARecordedPairingPlaysBackInTheWindow) {
    ASSERT_FALSE(g_recordingsDir.empty());
    EXPECT_TRUE(WaitFor([&] {
        return TextOf(Item(IDC_DONGLE_STATE)) == "Pairing  Successful !" &&
               TextOf(Item(IDC_KEYBOARD_PAR1)) == "EE-2D-55-FB-63";
    })) << TextOf(Item(IDC_DONGLE_STATE))
        << " " << TextOf(Item(IDC_KEYBOARD_PAR1));
    EXPECT_EQ(TextOf(Item(IDC_DONGLE_PAR1)), "37-1A-12-51-21");
    // Past its last line the recording ends as an unplug.
    EXPECT_TRUE(WaitFor([&] { return TextOf(Item(IDC_CONN_STATUS)) == std::string(texts::DISCONNECTED); }));
    PostMessageW(main_, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// Lunafer.exe --record: Wine has no dongle, so the file holds the header and empty listings.
class RecordingLunaferTest : public LunaferWindowTest {
protected:
    static std::wstring File() {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        return std::wstring(folder) + L"lunafer window test.hidrec";
    }
    std::wstring ExtraArguments() const override { return L" --record \"" + File() + L"\""; }
};

TEST_F(RecordingLunaferTest, WritesTheSessionToTheFile) {
    PostMessageW(main_, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    HANDLE file = CreateFileW(File().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char text[4096] = {};
    DWORD read = 0;
    ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(file);
    const std::string recording(text, read);
    EXPECT_NE(recording.find("\nV: 1 lunafer "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" windows\nL: "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" ok 0\n"), std::string::npos) << recording;
}

// A recording that cannot be read: a message box with its line, no window, exit code 2.
TEST(LunaferReplay, ABadRecordingIsAMessageAndExitCode2) {
    ASSERT_FALSE(g_recordingsDir.empty());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + g_lunaferPath + L"\" --replay \"" + g_lunaferPath + L"\"";
    ASSERT_TRUE(CreateProcessW(g_lunaferPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process.dwProcessId, "Lunafer")) != nullptr; }));
    if (box != nullptr) {
        EXPECT_NE(TextOf(GetDlgItem(box, 0xFFFF)).find(", line 1: "), std::string::npos)
            << TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 2u);
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace lunafer::testing
