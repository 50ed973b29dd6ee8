#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/hid_device.h"

namespace lunafer {

enum class OpenError {
    None,
    NotFound,          // the interface went away before it could be opened
    PermissionDenied,  // the node exists but this user may not open it
    Busy,              // another program holds it exclusively
    Other,
};

struct OpenResult {
    std::unique_ptr<HidDevice> device;  // null when the open failed
    OpenError error = OpenError::None;
};

// The HID interfaces present on the machine. Its calls come one at a time: from the window's
// thread, or in lunaferctl's station from its main thread and every dongle's thread, through a
// SerializedHidSystem that takes a lock around each, so an implementation need not lock. Devices
// it opened may be in use on different threads at the same time (each by one thread); the virtual
// dongles, which share one state, get the same lock for every device call.
class HidSystem {
public:
    virtual ~HidSystem() = default;

    // Paths of the present HID interfaces in the platform's order, in the form the path rule
    // reads ("...vid_1fc9&pid_e8d8&mi_02..."); nullopt when the list cannot be had.
    virtual std::optional<std::vector<std::string>> ListInterfacePaths() = 0;

    // Opens one path for shared reading and writing.
    virtual OpenResult Open(const std::string& path) = 0;
};

}  // namespace lunafer
