#pragma once

#include <functional>

#include "hid/device_change.h"

namespace lunafer {

// The kinds of device whose arrivals and removals a program asks to hear of: the window watches USB
// devices and disks (as its notifications always did), the station HID interfaces and USB devices.
enum class DeviceInterfaceClass { UsbDevice, Disk, HidInterface };

// The machine's hot-plug events, for the window and the station alike; one adapter per platform
// (udev's monitor, the Win32 device notifications, the page's events from WebHID) and the virtual
// dongles' plugging. Each event reaches the listener on its own, in the order it came: in a window
// from its event loop, in the station (which has no event loop) from inside Wait.
class DeviceEvents {
public:
    using Listener = std::function<void(DeviceChange change)>;

    virtual ~DeviceEvents() = default;
    // From now on, events of devices of this class reach the listener; false when the system cannot
    // tell of them.
    virtual bool Watch(DeviceInterfaceClass deviceClass) = 0;
    virtual void SetListener(Listener listener) = 0;
    // Waits at most `ms` for events and hands those that came to the listener before it returns
    // (0: only those waiting already). A window's events come from its event loop instead.
    virtual void Wait(int ms) = 0;
};

}  // namespace lunafer
