#include <gtest/gtest.h>
#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "hid/linux/udev_device_events.h"
#include "hid/linux/udev_monitor.h"
#include "tests/linux/testbed.h"
#include "ui/qt/socket_delivery.h"

namespace lunafer::testing {
namespace {

// A timeout (0) and a poll error (-1) both count as not readable.
bool Readable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1;
}

TEST(UdevMonitor, UsbDeviceAndDiskEventsMapToArrivalAndRemoval) {
    Testbed bed;
    const Testbed::Hidraw dongle = bed.AddUsbHidraw("1-2", "1fc9", "e8d8", 2, 2);
    linux_hid::UdevMonitor monitor;
    ASSERT_TRUE(monitor.Watch("usb", "usb_device"));
    ASSERT_TRUE(monitor.Watch("block", "disk"));

    struct Case {
        const char* action;
        DeviceChange expected;
    };
    // Each event is received before the next is sent, so a result belongs to its action. "change"
    // still makes the descriptor readable, but gives None, which is not the nullopt of an empty
    // queue.
    for (const Case& c : {Case{"add", DeviceChange::Arrival}, Case{"remove", DeviceChange::Removal},
                          Case{"change", DeviceChange::None}}) {
        bed.Uevent(dongle.usbDevice, c.action);
        ASSERT_TRUE(Readable(monitor.fd(), 5000)) << c.action;
        EXPECT_EQ(monitor.Receive(), c.expected) << c.action;
    }
}

TEST(UdevMonitor, EventsOfOtherDeviceTypesAreFilteredOut) {
    Testbed bed;
    const Testbed::Hidraw dongle = bed.AddUsbHidraw("1-2", "1fc9", "e8d8", 2, 2);
    linux_hid::UdevMonitor monitor;
    ASSERT_TRUE(monitor.Watch("usb", "usb_device"));
    bed.Uevent(dongle.usbDevice + "/1-2:1.2", "add");  // the USB interface
    bed.Uevent(dongle.usbDevice, "add");
    ASSERT_TRUE(Readable(monitor.fd(), 5000));
    // Both events are an "add", so this result alone does not tell which one came; the empty
    // second Receive settles it.
    EXPECT_EQ(monitor.Receive(), DeviceChange::Arrival);
    EXPECT_EQ(monitor.Receive(), std::nullopt);  // the interface's event never came
}

TEST(UdevDeviceEvents, ReachTheListenerThroughTheEventLoop) {
    int argc = 1;
    char name[] = "lunafer_linux_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Testbed bed;
    const Testbed::Hidraw dongle = bed.AddUsbHidraw("1-2", "1fc9", "e8d8", 2, 2);
    linux_hid::UdevDeviceEvents events;
    const qt::SocketDelivery delivery(events, events.fd());
    std::vector<DeviceChange> received;
    QEventLoop loop;
    events.SetListener([&](DeviceChange change) {
        received.push_back(change);
        if (received.size() >= 2) {
            loop.quit();
        }
    });
    ASSERT_TRUE(events.Watch(DeviceInterfaceClass::UsbDevice));
    ASSERT_TRUE(events.Watch(DeviceInterfaceClass::Disk));

    bed.Uevent(dongle.usbDevice, "add");
    bed.Uevent(dongle.usbDevice, "remove");
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // the bound
    loop.exec();                                         // until the listener has heard both
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received, (std::vector<DeviceChange>{DeviceChange::Arrival, DeviceChange::Removal}));
}

// The station has no event loop: it takes the events in from inside Wait, each in its order.
TEST(UdevDeviceEvents, ReachTheListenerFromInsideWait) {
    Testbed bed;
    const Testbed::Hidraw dongle = bed.AddUsbHidraw("1-2", "1fc9", "e8d8", 2, 2);
    linux_hid::UdevDeviceEvents events;
    std::vector<DeviceChange> received;
    events.SetListener([&](DeviceChange change) { received.push_back(change); });
    ASSERT_TRUE(events.Watch(DeviceInterfaceClass::HidInterface));
    ASSERT_TRUE(events.Watch(DeviceInterfaceClass::UsbDevice));
    events.Wait(0);
    EXPECT_TRUE(received.empty());

    bed.Uevent(dongle.usbDevice, "add");
    bed.Uevent(dongle.usbDevice, "change");  // not an arrival nor a removal
    bed.Uevent(dongle.usbDevice, "remove");
    for (int wait = 0; wait < 50 && received.size() < 2; ++wait) {
        events.Wait(100);
    }
    EXPECT_EQ(received, (std::vector<DeviceChange>{DeviceChange::Arrival, DeviceChange::Removal}));
}

}  // namespace
}  // namespace lunafer::testing
