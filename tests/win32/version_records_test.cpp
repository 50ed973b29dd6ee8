// The version record and manifest of each built Windows executable, read from its resources; the
// version is the one project(VERSION) gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "hid/win32/wide_text.h"
#include "lunafer_version.h"
#include "tests/win32/version_record.h"

namespace lunafer::testing {
namespace {

std::vector<std::string> g_paths;  // the executables named on the command line

std::wstring WindowsPath(std::string path) {
    // CTest hands in a Unix path when the tests run under Wine, which shows the Unix root as Z:.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return win32::Utf8ToWide(path);
}

class VersionRecordTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VersionRecordTest, CarriesTheProjectVersionAndItsOwnName) {
    const std::wstring path = WindowsPath(g_paths.at(GetParam()));
    const std::wstring fileName = path.substr(path.find_last_of(L'\\') + 1);
    std::vector<std::uint8_t> record = ReadVersionRecord(path);
    ASSERT_FALSE(record.empty()) << "no version record in " << g_paths[GetParam()];
    ExpectVersionRecord(record, {{L"OriginalFilename", fileName}, {L"ProductName", L"Lunafer"}});
}

TEST_P(VersionRecordTest, ManifestRunsAsInvokerAndNamesTheSupportedWindows) {
    const std::wstring path = WindowsPath(g_paths.at(GetParam()));
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(found, nullptr);
    const std::string xml(static_cast<const char*>(LockResource(LoadResource(module, found))),
                          SizeofResource(module, found));
    FreeLibrary(module);
    EXPECT_THAT(xml, ::testing::HasSubstr(R"(level="asInvoker" uiAccess="false")"));
    for (const char* windows :
         {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}" /* 7 */, "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" /* 10 and 11 */}) {
        EXPECT_THAT(xml, ::testing::HasSubstr(std::string(R"(<supportedOS Id=")") + windows + "\"/>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Executables, VersionRecordTest, ::testing::Values(0u, 1u));

}  // namespace
}  // namespace lunafer::testing

// lunafer_version_record_tests PATH-OF-Lunafer.exe PATH-OF-lunaferctl.exe [gtest options]
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: lunafer_version_record_tests PATH-OF-Lunafer.exe PATH-OF-lunaferctl.exe\n");
        return 2;
    }
    lunafer::testing::g_paths = {argv[1], argv[2]};
    return RUN_ALL_TESTS();
}
