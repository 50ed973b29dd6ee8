#include <gtest/gtest.h>

#include "hid/device_path.h"

namespace lunafer {
namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* vid;
    const char* pid;
    bool matches;
};

class MatchDevicePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(MatchDevicePathTest, Table) {
    const PathCase& c = GetParam();
    EXPECT_EQ(MatchDevicePath(c.path, c.vid, c.pid), c.matches) << c.path << " / " << c.vid << " / " << c.pid;
}

constexpr const char* kWin = R"(\\?\hid#vid_1fc9&pid_e8d8&mi_02#7&2a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";

INSTANTIATE_TEST_SUITE_P(
    Rules, MatchDevicePathTest,
    ::testing::Values(PathCase{"LowerDigitsUpperWanted", kWin, "0x1FC9", "0xE8D8", true},
                      PathCase{"UpperDigitsLowerWanted", "hid#vid_1FC9&pid_E8D8&mi_02", "0x1fc9", "0xe8d8", true},
                      PathCase{"UpperMarkers", "hid#VID_1FC9&PID_E8D8&MI_02", "0x1FC9", "0xE8D8", false},
                      PathCase{"UpperInterfaceMarker", "hid#vid_1fc9&pid_e8d8&MI_02", "0x1FC9", "0xE8D8", false},
                      PathCase{"Interface00", "hid#vid_1fc9&pid_e8d8&mi_00", "0x1FC9", "0xE8D8", false},
                      PathCase{"Interface01", "hid#vid_1fc9&pid_e8d8&mi_01", "0x1FC9", "0xE8D8", false},
                      PathCase{"AnyOrder", "mi_02#pid_e8d8&vid_1fc9", "0x1FC9", "0xE8D8", true},
                      PathCase{"ShortIdText", "hid#mi_02&vid_1fc9&pid_e8d", "0x1FC9", "0xE8D8", false},
                      PathCase{"ShortWantedTextAgrees", "hid#mi_02&vid_1fc9&pid_", "0x1FC9", "0x", true},
                      PathCase{"WantedWithoutHexPrefix", kWin, "1FC9", "E8D8", false},
                      PathCase{"NoVid", "hid#pid_e8d8&mi_02", "0x1FC9", "0xE8D8", false},
                      PathCase{"NoPid", "hid#vid_1fc9&mi_02", "0x1FC9", "0xE8D8", false},
                      PathCase{"AnotherDevice", "hid#vid_046d&pid_c077&mi_02", "0x1FC9", "0xE8D8", false},
                      PathCase{"FirstMarkerCounts", "hid#vid_1fc9&pid_e8d8&mi_02#vid_0000", "0x1FC9", "0xE8D8", true},
                      PathCase{"Empty", "", "0x1FC9", "0xE8D8", false}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace lunafer
