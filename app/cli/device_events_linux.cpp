/*
 * Turns udev's hot-plug messages into one DeviceChange per wait. The udev source is handed out
 * only when both of its watches start; otherwise a timed rescan takes its place. Wait sleeps in
 * poll, then empties the socket and gives a single answer for the whole burst.
 */
#include <poll.h>

#include <cerrno>
#include "app/cli/platform_device_events.h"
#include "hid/linux/udev_monitor.h"

namespace lunafer::cli {
namespace {

// udev's events for hidraw nodes and USB devices, read from its monitor's socket.
class UdevDeviceEvents final : public DeviceEventSource {
public:
    bool Start() { return monitor_.Watch("hidraw", nullptr) && monitor_.Watch("usb", "usb_device"); }

    DeviceChange Wait(int ms) override {
        pollfd entry{monitor_.fd(), POLLIN, 0};
        // A timeout and a failed or interrupted poll both count as no change.
        if (::poll(&entry, 1, ms) <= 0) {
            return DeviceChange::None;
        }
        DeviceChange event = DeviceChange::None;
        while (const std::optional<DeviceChange> action = monitor_.Receive()) {
            // Removal then Arrival gives Arrival, and so does the reverse order.
            if (*action == DeviceChange::Arrival) {
                event = DeviceChange::Arrival;
            } else if (*action == DeviceChange::Removal && event == DeviceChange::None) {
                event = DeviceChange::Removal;
            }
        }
        return event;
    }

private:
    linux_hid::UdevMonitor monitor_;
};

}  // namespace

std::unique_ptr<DeviceEventSource> MakePlatformDeviceEvents() {
    auto udev = std::make_unique<UdevDeviceEvents>();
    if (udev->Start()) {
        return udev;
    }
    return std::make_unique<RescanEverySecond>();
}

}  // namespace lunafer::cli
