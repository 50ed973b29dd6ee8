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

// The HID interfaces present on the machine. Called on the window's thread only.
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
