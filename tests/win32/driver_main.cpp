#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/win32/lunafer_under_test.h"

namespace lunafer::testing {

std::wstring g_lunaferPath;
std::wstring g_recordingsDir;

}  // namespace lunafer::testing

// lunafer_window_tests PATH-OF-Lunafer.exe [RECORDINGS-DIR] [gtest options]
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: lunafer_window_tests PATH-OF-Lunafer.exe\n");
        return 2;
    }
    // CTest hands in Unix paths when the tests run under Wine, which shows the Unix root as Z:.
    const auto windowsPath = [](std::string path) {
        if (!path.empty() && path[0] == '/') {
            path = "Z:" + path;
        }
        for (char& c : path) {
            c = c == '/' ? '\\' : c;
        }
        return std::wstring(path.begin(), path.end());
    };
    lunafer::testing::g_lunaferPath = windowsPath(argv[1]);
    if (argc > 2) {
        lunafer::testing::g_recordingsDir = windowsPath(argv[2]);
    }
    return RUN_ALL_TESTS();
}
