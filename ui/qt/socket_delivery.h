#pragma once

#include <QSocketNotifier>
#include <memory>

#include "hid/device_events.h"

namespace lunafer::qt {

// Hands a descriptor's device events (udev's monitor socket) to their listener from Qt's event
// loop, each time the descriptor turns readable.
class SocketDelivery {
public:
    SocketDelivery(DeviceEvents& events, int fd);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lunafer::qt
