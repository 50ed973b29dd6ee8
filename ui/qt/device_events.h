#pragma once

#include <functional>

#include "hid/device_change.h"
#include "ui/window_host.h"

namespace lunafer::qt {

// Where the window's device arrival and removal-complete events come from: the system's device
// monitor, or the virtual dongle's plug. Events are delivered from the event loop.
class DeviceEvents {
public:
    using Listener = std::function<void(DeviceChange change)>;

    virtual ~DeviceEvents() = default;
    // True when events of this interface class will reach the listener.
    virtual bool Watch(DeviceInterfaceClass deviceClass) = 0;
    virtual void SetListener(Listener listener) = 0;
};

}  // namespace lunafer::qt
