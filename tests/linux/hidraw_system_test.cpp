#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "hid/device_path.h"
#include "hid/linux/hidraw_system.h"
#include "tests/linux/testbed.h"
#include "tests/support/captured_lines.h"
#include "tests/support/wanted_ids.h"

namespace lunafer::testing {
namespace {

// The wanted dongle's ids as its sysfs attributes hold them.
const std::string kVid = WantedVidText();
const std::string kPid = WantedPidText();

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class HidrawSystemTest : public ::testing::Test {
protected:
    Testbed bed;
    CapturedLines lines;
    linux_hid::HidrawSystem hid;
};

TEST_F(HidrawSystemTest, ListsEveryHidrawNodeInUdevsOrderWithIdsAndInterface) {
    // Added out of order; udev lists by device path.
    bed.AddUsbHidraw("1-2", kVid.c_str(), kPid.c_str(), 2, 2);
    bed.AddUsbHidraw("1-1", "046d", "c077", 0, 0);
    bed.AddUsbHidraw("1-2", kVid.c_str(), kPid.c_str(), 0, 1);
    // By device path 1-1 comes before 1-2, and 1-2:1.0 before 1-2:1.2, so nodes added as 2, 0, 1
    // are expected as 0, 1, 2.
    const auto paths = hid.ListInterfacePaths();
    ASSERT_TRUE(paths.has_value());
    EXPECT_THAT(*paths,
                ElementsAre("/dev/hidraw0#vid_046d&pid_c077&mi_00", WantedHidrawPath(1, 0), WantedHidrawPath(2)));
    // Only the vendor interface is the dongle's.
    int matches = 0;
    for (const std::string& path : *paths) {
        matches += MatchDevicePath(path, WANTED_VID, WANTED_PID) ? 1 : 0;
    }
    // hidraw1 carries the same ids on interface 0, so a match by ids alone would count 2.
    EXPECT_EQ(matches, 1);
}

TEST_F(HidrawSystemTest, InterfaceComesFromHidPhysWhenThereIsNoUsbInterface) {
    // Upper-case hex in sysfs: the path still has the ids in lower case.
    bed.AddUsbHidraw("3-4", "1FC9", "E8D8", 2, 5, /*withUsbInterface=*/false);
    // With no USB interface above the HID device there is no bInterfaceNumber to read; the 2 can
    // come only from the "/input2" that ends HID_PHYS.
    const auto paths = hid.ListInterfacePaths();
    ASSERT_TRUE(paths.has_value());
    EXPECT_THAT(*paths, ElementsAre(WantedHidrawPath(5)));
}

TEST_F(HidrawSystemTest, EmptyMachineListsNothing) {
    const auto paths = hid.ListInterfacePaths();
    // Finding no devices is a successful listing: the optional holds an empty list.
    ASSERT_TRUE(paths.has_value());
    EXPECT_TRUE(paths->empty());
}

TEST_F(HidrawSystemTest, OpensTheNodeOfAListedPath) {
    bed.AddUsbHidraw("1-2", kVid.c_str(), kPid.c_str(), 2, 2);
    const OpenResult opened = hid.Open(WantedHidrawPath(2));
    EXPECT_NE(opened.device, nullptr);
    EXPECT_EQ(opened.error, OpenError::None);
    EXPECT_TRUE(lines.warnings().empty());
}

TEST_F(HidrawSystemTest, MissingNodeIsNotFound) {
    const OpenResult opened = hid.Open(WantedHidrawPath(9));
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_EQ(opened.error, OpenError::NotFound);
}

// Root opens any file: while it lives, this thread lacks the capabilities that override file modes.
class WithoutFileModeOverride {
public:
    WithoutFileModeOverride() {
        if (::geteuid() != 0) {
            return;
        }
        Get(data_);
        __user_cap_data_struct reduced[2] = {data_[0], data_[1]};
        // Only the effective set loses the two bits, both in the first 32-bit word. The permitted
        // set keeps them, which is what lets the destructor raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        Set(reduced);
        dropped_ = true;
    }
    ~WithoutFileModeOverride() {
        if (dropped_) {
            Set(data_);
        }
    }

private:
    static void Get(__user_cap_data_struct* data) {
        // Version 3 of the header works on two data structs, hence the arrays of 2; pid 0 means
        // the calling thread.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capget, &header, data);
    }
    static void Set(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, data);
    }
    __user_cap_data_struct data_[2]{};
    bool dropped_ = false;
};

TEST_F(HidrawSystemTest, NodeWithoutPermissionSaysWhichRuleToInstall) {
    bed.AddUsbHidraw("1-2", kVid.c_str(), kPid.c_str(), 2, 2);
    ASSERT_EQ(::chmod("/dev/hidraw2", 0), 0);  // redirected into the testbed
    OpenResult opened;
    {
        WithoutFileModeOverride guard;
        opened = hid.Open(WantedHidrawPath(2));
    }
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_EQ(opened.error, OpenError::PermissionDenied);
    const std::vector<std::string> warnings = lines.warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("lunafer.hid: Cannot open /dev/hidraw2"));
    EXPECT_THAT(warnings[0], HasSubstr("60-lunafer.rules"));
}

}  // namespace
}  // namespace lunafer::testing
