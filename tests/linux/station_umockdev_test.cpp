// The real lunaferctl station under umockdev: udev's monitor and the hidraw listing read a fake
// sysfs, and the dongle's node is a pseudo-terminal whose other end runs the virtual firmware.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hid/sim/virtual_dongle.h"
#include "tests/linux/pty_firmware.h"
#include "tests/support/await_within.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace lunafer::testing {
namespace {

// The dongle's USB device, interface, HID device and hidraw node; the node has no contents, so
// umockdev makes it a pseudo-terminal.
constexpr char DONGLE[] = R"(P: /devices/pci0000:00/0000:00:14.0/usb1/1-4
E: SUBSYSTEM=usb
E: DEVTYPE=usb_device
A: idVendor=1fc9
A: idProduct=e8d8

P: /devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.2
E: SUBSYSTEM=usb
E: DEVTYPE=usb_interface
A: bInterfaceNumber=02

P: /devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.2/0003:1FC9:E8D8.0007
E: SUBSYSTEM=hid
E: HID_ID=0003:00001FC9:0000E8D8
E: HID_PHYS=usb-0000:00:14.0-4/input2

P: /devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.2/0003:1FC9:E8D8.0007/hidraw/hidraw7
N: hidraw7
E: SUBSYSTEM=hidraw
E: DEVNAME=/dev/hidraw7
A: dev=241:7
)";
constexpr char PATH[] = "/dev/hidraw7#vid_1fc9&pid_e8d8&mi_02";

std::string Contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(StationUnderUmockdev, ADongleThatAppearsIsPairedAndLogged) {
    UMockdevTestbed* bed = umockdev_testbed_new();
    const TempFolder folder;
    const std::string log = folder.File("station.csv");

    // The station starts on a machine without the dongle.
    std::vector<std::string> args{LUNAFERCTL, "station", "--log", log, "--timeout", "20"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int errPipe[2];
    ASSERT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    // Its first words come once its log and its udev monitor are set up.
    std::string banner;
    ASSERT_TRUE(AwaitWithin(std::chrono::seconds(30), [&] {
        char chunk[256];
        pollfd entry{errPipe[0], POLLIN, 0};
        if (::poll(&entry, 1, 100) == 1) {
            const ssize_t got = ::read(errPipe[0], chunk, sizeof chunk);
            banner.append(chunk, got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        return banner.find("Ctrl+C ends") != std::string::npos;
    })) << banner;

    // The dongle appears: adding it to the testbed sends udev's "add" events, which the station's
    // monitor receives.
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(bed, DONGLE, &error)) << (error ? error->message : "");
    const int master = umockdev_testbed_get_dev_fd(bed, "/dev/hidraw7");
    ASSERT_GE(master, 0);
    bool logged = false;
    {
        const PtyFirmware firmware(master, {.pollsPerStage = 1});
        logged = AwaitWithin(std::chrono::seconds(30), [&] {
            const std::string text = Contents(log);
            return std::count(text.begin(), text.end(), '\n') >= 2;
        });
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_TRUE(AwaitWithin(std::chrono::seconds(30), [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string text = Contents(log);
    EXPECT_TRUE(logged) << text;
    EXPECT_TRUE(text.starts_with("time,path,info1,info2,outcome,")) << text;
    EXPECT_NE(text.find(std::string(",\"") + PATH + "\",\"" + std::string(sim::CURRENT_FIRMWARE_INFO_TEXT1) +
                        "\",\"SN 4C-55-4E-41-46\",paired,"),
              std::string::npos)
        << text;
    ::close(errPipe[0]);
    g_object_unref(bed);
}

}  // namespace
}  // namespace lunafer::testing
