#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/win32/lunafer_app.h"
#include "hid/win32/wide_text.h"
#include "tests/win32/lunafer_under_test.h"
#include "tests/win32/window_driver.h"
#include "ui/colour_rules.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using win32::WideToUtf8;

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

// Whether the process has loaded a module of this name.
bool HasModule(DWORD process, std::wstring_view name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    MODULEENTRY32W module{};
    module.dwSize = sizeof(module);
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found; more = Module32NextW(snapshot, &module)) {
        found =
            CompareStringOrdinal(module.szModule, -1, name.data(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    }
    CloseHandle(snapshot);
    return found;
}

// The program's start initialises the common controls before it runs the dialog.
TEST_F(LunaferWindowTest, TheCommonControlsAreInitialisedAtStart) {
    EXPECT_TRUE(WaitFor([&] { return HasModule(process_.dwProcessId, L"comctl32.dll"); }));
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

    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(copy, {}, process));
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << "still running after 20 s: it shows something";
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, static_cast<DWORD>(win32::WINDOW_NOT_CREATED));
    EndProgram(process);
    DeleteFileW(copy.c_str());
}

// Lunafer.exe --replay: a recorded pairing (with its click on "Enter pairing mode") plays back
// in the real window without a dongle, then the dongle counts as unplugged.
class ReplayedLunaferTest : public ReplayingLunaferTest {
protected:
    ReplayedLunaferTest() : ReplayingLunaferTest(L"pair-click.hidrec", L" --replay-speed 0") {}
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

// A recording whose write and first read say they took an hour, at speed 1: the window's thread
// waits no longer than a poll period for each, so the window comes up at once and polls.
class HourWaitLunaferTest : public ReplayingLunaferTest {
protected:
    HourWaitLunaferTest() : ReplayingLunaferTest(L"hour-wait.hidrec", L"") {}
};

TEST_F(HourWaitLunaferTest, TheWindowComesUpAndPlaysOn) {
    ASSERT_FALSE(g_recordingsDir.empty());
    // The poll's address, which stays after the recording's end (an unplug).
    EXPECT_TRUE(WaitFor([&] { return TextOf(Item(IDC_DONGLE_PAR1)) == "3C-5E-81-B4-0C"; }))
        << TextOf(Item(IDC_DONGLE_PAR1));
}

// Lunafer.exe --replay of a named pipe, which gives its bytes once: the recording is read once
// and replays.
class PipedReplayLunaferTest : public LunaferWindowTest {
protected:
    void SetUp() override {
        pipe_ = CreateNamedPipeW(Name().c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, 65536, 0, 0, nullptr);
        ASSERT_NE(pipe_, INVALID_HANDLE_VALUE) << GetLastError();
        writer_ = std::thread([this] {
            HANDLE in = CreateFileW((g_recordingsDir + L"\\status.hidrec").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
            char text[65536];
            DWORD read = 0;
            ReadFile(in, text, sizeof text, &read, nullptr);
            CloseHandle(in);
            if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                DWORD written = 0;
                WriteFile(pipe_, text, read, &written, nullptr);
                FlushFileBuffers(pipe_);
            }
            CloseHandle(pipe_);
        });
        LunaferWindowTest::SetUp();
    }
    void TearDown() override {
        LunaferWindowTest::TearDown();
        writer_.join();
    }
    static std::wstring Name() { return L"\\\\.\\pipe\\lunafer-replay-" + std::to_wstring(GetCurrentProcessId()); }
    std::wstring ExtraArguments() const override { return L" --replay " + Name() + L" --replay-speed 0"; }

    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread writer_;
};

TEST_F(PipedReplayLunaferTest, ARecordingFromAPipeReplays) {
    // The poll's address, which stays after the recording's end (an unplug).
    EXPECT_TRUE(WaitFor([&] { return TextOf(Item(IDC_DONGLE_PAR1)) == "3C-5E-81-B4-0C"; }))
        << TextOf(Item(IDC_DONGLE_PAR1));
}

// A replay whose state codes go 1 ("Pairing...", olive), 5 (unknown: "Default", olive kept), 0
// ("Default", black): the last two set the same text, and only the colour class changes. Setting
// a text must repaint its control all the same, so the screen ends showing it in black.
class StateColourLunaferTest : public ReplayingLunaferTest {
protected:
    StateColourLunaferTest() : ReplayingLunaferTest(L"state-class-kept.hidrec", L" --replay-speed 0") {}
};

TEST_F(StateColourLunaferTest, AStateTextIsRepaintedWhenOnlyItsColourChanges) {
    ASSERT_FALSE(g_recordingsDir.empty());
    // The last status reply's addresses, and past the recording's end, an unplug.
    EXPECT_TRUE(WaitFor([&] {
        return TextOf(Item(IDC_DONGLE_PAR1)) == "05-04-03-02-01" &&
               TextOf(Item(IDC_CONN_STATUS)) == std::string(texts::DISCONNECTED);
    })) << TextOf(Item(IDC_DONGLE_PAR1));
    for (const int id : {IDC_DONGLE_STATE, IDC_KEYBOARD_STATE}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TextOf(Item(id)), texts::DEFAULT);
        // The screen is updated a moment after the paint.
        EXPECT_TRUE(WaitFor(
            [&] {
                return PixelsOfColour(Item(id), colours::BLACK) > 0 && PixelsOfColour(Item(id), colours::OLIVE) == 0;
            },
            5000))
            << PixelsOfColour(Item(id), colours::BLACK) << " black and " << PixelsOfColour(Item(id), colours::OLIVE)
            << " olive pixels";
    }
}

// Lunafer.exe --record: Wine has no dongle, so the file holds the header and empty listings.
class RecordingLunaferTest : public LunaferWindowTest {
protected:
    static std::wstring File() {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        return std::wstring(folder) + L"lunafer window test " + std::to_wstring(GetCurrentProcessId()) + L".hidrec";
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
    DeleteFileW(File().c_str());
    const std::string recording(text, read);
    EXPECT_NE(recording.find("\nV: 1 lunafer "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" windows\nL: "), std::string::npos) << recording;
    EXPECT_NE(recording.find(" ok 0\n"), std::string::npos) << recording;
}

// A recording that cannot be read: a message box with its line, no window, exit code 2.
TEST(LunaferReplay, ABadRecordingIsAMessageAndExitCode2) {
    ASSERT_FALSE(g_recordingsDir.empty());
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(g_lunaferPath, L" --replay \"" + g_lunaferPath + L"\"", process));
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process.dwProcessId, "Lunafer")) != nullptr; }));
    if (box != nullptr) {
        EXPECT_NE(TextOf(GetDlgItem(box, 0xFFFF)).find(", line 1: "), std::string::npos)
            << TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(ExitCodeWithin(process, 20000), 2);
    EndProgram(process);
}

// A file whose name holds a right-to-left override: the box names it escaped, so that the
// override cannot turn the message's words around.
TEST(LunaferReplay, ABidiControlInTheFilesNameIsShownEscaped) {
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    const std::wstring file =
        std::wstring(folder) + L"lunafer-" + std::to_wstring(GetCurrentProcessId()) + L"-bad\u202Ecerdih.exe";
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE) << GetLastError();
    const char text[] = "L: 000000.000001 ok 0\n";
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, text, sizeof text - 1, &written, nullptr));
    CloseHandle(out);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(g_lunaferPath, L" --replay \"" + file + L"\"", process));
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process.dwProcessId, "Lunafer")) != nullptr; }));
    if (box != nullptr) {
        const std::string shown = TextOf(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(shown.find("-bad\\u202Ecerdih.exe, line 1: "), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\xE2\x80\xAE"), std::string::npos) << shown;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(ExitCodeWithin(process, 20000), 2);
    EndProgram(process);
    DeleteFileW(file.c_str());
}

// A replay that departs inside the wait for a reply while a removal is already posted to the
// window: the box comes from the message loop once the read has returned, and names the line;
// closing it ends the program with 2.
TEST(LunaferReplay, ADepartureShowsItsBoxAfterTheCallAndEndsWithExitCode2) {
    ASSERT_FALSE(g_recordingsDir.empty());
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(
        g_lunaferPath, L" --replay \"" + g_recordingsDir + L"\\departure-removal-queued.hidrec\" --replay-speed 0",
        process));
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = FindDialog(process.dwProcessId, "Lunafer")) != nullptr; }));
    if (box != nullptr) {
        const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(text.find("departure-removal-queued.hidrec at line 12: the program read from device 1 but the "
                            "recording has a listing (L:) next"),
                  std::string::npos)
            << text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(ExitCodeWithin(process, 20000), 2);
    EndProgram(process);
}

// Lunafer.exe --record into a pipe whose reader goes away after the first lines: the next line
// cannot be written. The program says so once on its standard error, goes on, and says it again
// with the file's name when its window closes.
TEST(LunaferRecording, ARecordingThatCannotBeWrittenIsSaidOnceAndAgainAtTheEnd) {
    const std::wstring name = L"\\\\.\\pipe\\lunafer-recording-" + std::to_wstring(GetCurrentProcessId());
    HANDLE recording =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
    ASSERT_NE(recording, INVALID_HANDLE_VALUE) << GetLastError();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errorRead = nullptr;
    HANDLE errorWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&errorRead, &errorWrite, &inherit, 65536));
    SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(StartProgram(g_lunaferPath, L" --record " + name, process, errorWrite));
    CloseHandle(errorWrite);
    // The header and the first listing come; then the reader goes away.
    ConnectNamedPipe(recording, nullptr);
    std::string head;
    char buffer[4096];
    DWORD got = 0;
    while (head.find("\nL: ") == std::string::npos && ReadFile(recording, buffer, sizeof buffer, &got, nullptr)) {
        head.append(buffer, got);
    }
    CloseHandle(recording);
    EXPECT_NE(head.find("\nV: 1 lunafer "), std::string::npos) << head;

    HWND main = nullptr;
    EXPECT_TRUE(WaitFor([&] { return ShownAndEnabled(main = FindDialog(process.dwProcessId, texts::CAPTION_MAIN)); }));
    // Two clicks to record (each shows that no dongle is connected): the first line fails, the
    // second is not tried.
    for (int click = 0; click < 2 && main != nullptr; ++click) {
        PostMessageW(GetDlgItem(main, IDC_ENTER_PAIRING), BM_CLICK, 0, 0);
        HWND box = nullptr;
        EXPECT_TRUE(
            WaitFor([&] { return ShownAndEnabled(box = FindDialog(process.dwProcessId, texts::CAPTION_TIP)); }));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(box) && ShownAndEnabled(main); }));
    }
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EndProgram(process);  // its end of the error pipe closes with it
    // What it wrote is in the pipe now; read only that (another holder of the pipe's far end,
    // such as Wine's own, would keep a blocking read waiting).
    std::string said;
    DWORD waiting = 0;
    while (PeekNamedPipe(errorRead, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0 &&
           ReadFile(errorRead, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr) && got > 0) {
        said.append(buffer, got);
    }
    CloseHandle(errorRead);
    const std::string file = WideToUtf8(name);
    const std::string failure = "lunafer.record: Could not write the recording " + file + ": ";
    const std::size_t failed = said.find(failure);
    EXPECT_NE(failed, std::string::npos) << said;
    EXPECT_EQ(said.find("Could not write", failed + failure.size()), std::string::npos) << said;
    EXPECT_NE(said.find("lunafer.record: The recording " + file + " is incomplete"), std::string::npos) << said;
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace lunafer::testing
