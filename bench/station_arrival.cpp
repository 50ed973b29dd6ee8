// The station's answer to an arrival, on the real path: udev's event (umockdev), the 500 ms settle,
// one listing through libudev, the open, the identification over a hidraw-like node whose far end
// runs the virtual firmware, then the enter-pairing request. Run under umockdev-wrapper:
//   umockdev-wrapper station_arrival LUNAFERCTL [RUNS]
// Prints, per arrival, the milliseconds from the device's appearance to the identification request
// and to the enter-pairing request, then their medians.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <umockdev.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hid/linux/hidraw_system.h"
#include "protocol/requests.h"
#include "tests/linux/pty_firmware.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string DongleRecord(int n) {
    const std::string port = "1-" + std::to_string(n);
    const std::string usb = "/devices/pci0000:00/0000:00:14.0/usb1/" + port;
    const std::string hid = usb + "/" + port + ":1.2/0003:1FC9:E8D8.00" + std::to_string(10 + n);
    return "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=1fc9\nA: idProduct=e8d8\n\n" +
           "P: " + usb + "/" + port + ":1.2\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceNumber=02\n\n" +
           "P: " + hid + "\nE: SUBSYSTEM=hid\nE: HID_ID=0003:00001FC9:0000E8D8\nE: HID_PHYS=usb-0000:00:14.0-" +
           std::to_string(n) + "/input2\n\n" + "P: " + hid + "/hidraw/hidraw" + std::to_string(10 + n) + "\nN: hidraw" +
           std::to_string(10 + n) + "\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/hidraw" + std::to_string(10 + n) +
           "\nA: dev=241:" + std::to_string(10 + n) + "\n";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: station_arrival LUNAFERCTL [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    UMockdevTestbed* bed = umockdev_testbed_new();
    std::vector<char*> args{argv[1], const_cast<char*>("station"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // not measured: the station's start-up

    std::vector<double> toInfo;
    std::vector<double> toEnter;
    std::vector<std::unique_ptr<lunafer::testing::PtyFirmware>> dongles;
    for (int n = 1; n <= runs; ++n) {
        std::mutex mutex;
        std::condition_variable seen;
        std::optional<Clock::time_point> info;
        std::optional<Clock::time_point> enter;
        const std::string record = DongleRecord(n);
        const Clock::time_point start = Clock::now();
        if (!umockdev_testbed_add_from_string(bed, record.c_str(), nullptr)) {
            std::fprintf(stderr, "cannot add dongle %d\n", n);
            break;
        }
        const double addMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int fd = umockdev_testbed_get_dev_fd(bed, ("/dev/hidraw" + std::to_string(10 + n)).c_str());
        dongles.push_back(std::make_unique<lunafer::testing::PtyFirmware>(
            fd, lunafer::sim::FirmwareConfig{.pollsPerStage = 1}, [&](const lunafer::HidReport& report) {
                const std::lock_guard lock(mutex);
                if (report[1] == lunafer::CMD_GET_INFO && !info) {
                    info = Clock::now();
                } else if (report[1] == lunafer::CMD_ENTER_PAIRING && !enter) {
                    enter = Clock::now();
                    seen.notify_all();
                }
            }));
        std::unique_lock lock(mutex);
        if (!seen.wait_for(lock, std::chrono::seconds(10), [&] { return enter.has_value(); }) || !info) {
            std::fprintf(stderr, "dongle %d: no enter-pairing request within 10 s\n", n);
            break;
        }
        using Ms = std::chrono::duration<double, std::milli>;
        toInfo.push_back(Ms(*info - start).count());
        toEnter.push_back(Ms(*enter - start).count());
        lock.unlock();
        // One listing as the station makes it, timed here on the same testbed.
        lunafer::linux_hid::HidrawSystem system;
        const Clock::time_point listStart = Clock::now();
        const auto listed = system.ListInterfacePaths();
        const double listMs = Ms(Clock::now() - listStart).count();
        std::printf(
            "arrival %d: identification request after %.1f ms, enter-pairing after %.1f ms (adding the device "
            "took the testbed %.1f ms; one listing of its %zu interfaces takes %.1f ms)\n",
            n, toInfo.back(), toEnter.back(), addMs, listed ? listed->size() : std::size_t{0}, listMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // its pairing ends before the next
    }
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    dongles.clear();
    g_object_unref(bed);
    std::printf("median over %zu arrivals: identification request %.1f ms, enter-pairing request %.1f ms\n",
                toEnter.size(), Median(toInfo), Median(toEnter));
    return toEnter.size() == static_cast<std::size_t>(runs) ? 0 : 1;
}
