// Lunafer.exe's command line: portable, so it runs everywhere.
#include <gtest/gtest.h>

#include <vector>

#include "app/win32/window_options.h"

namespace lunafer::win32 {
namespace {

WindowOptions Parse(std::vector<std::wstring> arguments) {
    return ParseWindowOptions(arguments);
}

TEST(WindowOptions, ReadsRecordReplayAndSpeed) {
    EXPECT_TRUE(Parse({}).error.empty());
    EXPECT_EQ(Parse({L"--record", L"C:\\a b.hidrec"}).recordFile, L"C:\\a b.hidrec");
    const WindowOptions replay = Parse({L"--replay=r.hidrec", L"--replay-speed", L"0"});
    EXPECT_TRUE(replay.error.empty());
    EXPECT_EQ(replay.replayFile, L"r.hidrec");
    EXPECT_EQ(replay.replaySpeed, 0.0);
}

TEST(WindowOptions, BadCommandLinesSayWhatIsWrongAndShowTheUsage) {
    const struct {
        std::vector<std::wstring> arguments;
        std::wstring says;
    } cases[] = {
        {{L"/simulate"}, L"Unknown argument '/simulate'"},
        {{L"--record"}, L"--record needs a value"},
        {{L"--replay="}, L"--replay needs a file name"},
        {{L"--replay", L"r", L"--record", L"w"}, L"takes no --record"},
        {{L"--replay-speed", L"2"}, L"--replay-speed needs --replay"},
        {{L"--replay", L"r", L"--replay-speed", L"\u0663"}, L"from 0 (no waits) to 1000"},
        {{L"--replay", L"r", L"--replay-speed", L"-2"}, L"from 0 (no waits) to 1000"},
    };
    for (const auto& c : cases) {
        const std::wstring error = Parse(c.arguments).error;
        EXPECT_NE(error.find(c.says), std::wstring::npos) << c.arguments[0].size();
        EXPECT_NE(error.find(L"Usage: Lunafer.exe"), std::wstring::npos);
    }
}

}  // namespace
}  // namespace lunafer::win32
