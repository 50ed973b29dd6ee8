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
    EXPECT_FALSE(replay.verbose);
    EXPECT_TRUE(Parse({L"--verbose", L"--replay", L"r.hidrec"}).verbose);
}

// A file's name comes back as it was given, whatever it holds: letters beyond ASCII, a character
// outside the basic plane, even a lone surrogate, which Windows allows in a name.
TEST(WindowOptions, FileNamesComeBackWhole) {
    const std::wstring name = std::wstring(L"C:\\Zo\u00EB\\\u65E5 \U0001F511 ") + wchar_t(0xD800) + L".hidrec";
    EXPECT_EQ(Parse({L"--record=" + name}).recordFile, name);
    EXPECT_EQ(Parse({L"--replay", name}).replayFile, name);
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
        {{L"--replay", L"r", L"--replay-speed", L"\u0663"}, L"of 0 (no waits) or from 0.01 to 1000"},
        {{L"--replay", L"r", L"--replay-speed", L"-2"}, L"of 0 (no waits) or from 0.01 to 1000"},
        {{L"--replay", L"r", L"--replay-speed", L"1e-300"}, L"or from 0.01 to 1000, not '1e-300'"},
    };
    for (const auto& c : cases) {
        const std::wstring error = Parse(c.arguments).error;
        EXPECT_NE(error.find(c.says), std::wstring::npos) << c.arguments[0].size();
        EXPECT_NE(error.find(L"Usage: Lunafer.exe"), std::wstring::npos);
    }
}

// An argument named in the message is shown escaped: the message box gets no control character,
// and no bidi control that would turn the message's words around.
TEST(WindowOptions, ArgumentsNamedInAMessageAreEscaped) {
    const std::wstring hostile = L"\x1B[2J\r\nx\x7F\x9B\u202E\u2066";
    const std::wstring shown = L"\\x1B[2J\\x0D\\x0Ax\\x7F\\x9B\\u202E\\u2066";
    const std::vector<std::wstring> cases[] = {
        {hostile},
        {L"--" + hostile + L"=r"},
        {L"--replay", L"r", L"--replay-speed", hostile},
    };
    for (const auto& arguments : cases) {
        const std::wstring error = Parse(arguments).error;
        EXPECT_NE(error.find(shown), std::wstring::npos) << arguments.back().size();
        const std::wstring said = error.substr(0, error.find(L"\n\nUsage:"));
        for (const wchar_t c : said) {
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
                         (c >= 0x2066 && c <= 0x2069))
                << static_cast<unsigned>(c);
        }
    }
}

}  // namespace
}  // namespace lunafer::win32
