#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "app/win32/window_options.h"
#include "hid/record/record_replay.h"
#include "ui/win32/main_dialog.h"

namespace lunafer::win32 {

// --record and --replay around the window: the HID system the dialog gets, and the hooks that
// record the window's clicks and device events, or post the recorded ones to it as
// WM_COMMAND and WM_DEVICECHANGE, the way the system delivers them, and a departure as
// WM_REPLAY_DEPARTED, reported from the message loop.
class RecordedSession {
public:
    // Opens the file the options name; the error says why it could not (for a message box).
    std::optional<std::wstring> Prepare(const WindowOptions& options, HidSystem& platform);

    HidSystem& hid() { return replayHid_ ? *replayHid_ : recording_ ? recording_->hid() : *platform_; }
    MainDialogHooks Hooks();
    // 2 when the program departed from the recording; else 0.
    int exitCode() const { return exitCode_; }
    // Once the window has closed: says again that the recording is incomplete, if it is.
    void Finish();

private:
    // From the message loop: the box, then the end of the window.
    void ReportDeparture(HWND window);
    // The file as a message names it: escaped, in UTF-8.
    std::string ShownFile() const;

    HidSystem* platform_ = nullptr;
    std::wstring file_;
    double speed_ = 1.0;
    std::unique_ptr<record::Recording> recording_;
    std::unique_ptr<record::ReplaySession> session_;
    std::unique_ptr<record::ReplayHidSystem> replayHid_;
    HWND window_ = nullptr;
    std::optional<record::ReadError> departure_;  // posted, not yet reported
    int exitCode_ = 0;
};

}  // namespace lunafer::win32
