#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace lunafer::testing {

// Waits up to `limitMs` for a condition that another process brings about.
bool WaitFor(const std::function<bool()>& condition, DWORD limitMs = 20000);

// A control's text, asked of the control itself.
std::string TextOf(HWND window);

// Whether a control of another process has a text yet.
bool HasText(HWND control);

// A dialog is shown once its initialisation has run, and takes clicks once it is enabled (a box
// of its own disables it while open).
bool ShownAndEnabled(HWND dialog);

// How many pixels of the window, as the screen shows it now, have exactly this colour (0x00BBGGRR).
int PixelsOfColour(HWND window, COLORREF colour);

// The centre of a window on the screen, and of the work area of the monitor it is on.
POINT CentreOf(HWND window);
POINT CentreOfWorkArea(HWND window);

// A dialog-class window of the process with this caption, or null.
HWND FindDialog(DWORD process, std::string_view caption);

// Starts the program at `path` with `arguments` (each led by a space) after its quoted path; with
// `standardError` (an inheritable handle), its standard error goes there.
bool StartProgram(const std::wstring& path, const std::wstring& arguments, PROCESS_INFORMATION& process,
                  HANDLE standardError = nullptr);

// The process's exit code once it has ended, waiting at most `milliseconds`; -1 if it still runs.
long long ExitCodeWithin(const PROCESS_INFORMATION& process, DWORD milliseconds);

// Ends the process by force if it still runs, and closes its handles.
void EndProgram(PROCESS_INFORMATION& process);

// The real Lunafer.exe, started for one test; ended by force if the test did not end it.
class LunaferWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Item(int id) const { return GetDlgItem(main_, id); }
    virtual std::wstring ExtraArguments() const { return {}; }

    // Waits for the dialog with this caption, owned by the main window, to be shown.
    HWND AwaitOwnedDialog(std::string_view caption);
    // Clicks a dialog's button as a user would, and waits until the dialog is gone and the main
    // window takes clicks again.
    void ClickToClose(HWND dialog, int buttonId);

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

// The window on a recording of tests/recordings, at `arguments`' speed (none: as recorded).
class ReplayingLunaferTest : public LunaferWindowTest {
protected:
    ReplayingLunaferTest(std::wstring recording, std::wstring arguments)
        : recording_(std::move(recording)), arguments_(std::move(arguments)) {}
    std::wstring ExtraArguments() const override;

private:
    std::wstring recording_;
    std::wstring arguments_;
};

}  // namespace lunafer::testing
