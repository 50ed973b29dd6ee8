#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/win32/lunafer_under_test.h"

namespace lunafer::testing {

std::wstring g_lunaferPath;

}  // namespace lunafer::testing

// lunafer_window_tests PATH-OF-Lunafer.exe [gtest options]
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: lunafer_window_tests PATH-OF-Lunafer.exe\n");
        return 2;
    }
    std::string path = argv[1];
    // CTest hands in a Unix path when the tests run under Wine, which shows the Unix root as Z:.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    lunafer::testing::g_lunaferPath.assign(path.begin(), path.end());
    return RUN_ALL_TESTS();
}
