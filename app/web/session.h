#pragma once

#include <string>

namespace lunafer::web {

// What the window runs on: the dongles the browser granted, the virtual dongle, or a recording.
enum class HidChoice { WebHid = 0, VirtualDongle = 1, Replay = 2 };

struct SessionChoice {
    HidChoice hid = HidChoice::WebHid;
    std::string recordingPath;  // a replay's file in the program's file system
    std::string recordingName;  // and its name as the user knows it
};

// Runs the window on one HID system until the user chooses another; returns that choice. The
// sessions on WebHID and the virtual dongle are recorded, so that the user can save them.
SessionChoice RunSession(const SessionChoice& choice);

}  // namespace lunafer::web
