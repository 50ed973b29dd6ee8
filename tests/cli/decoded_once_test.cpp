// A dongle's texts are decoded once, by the program's rule; everything after that is UTF-8 text
// that is escaped for the terminal, JSON or CSV but never decoded again, also where a failure
// message or the station's detail column quotes the dongle. Under the platform's own rule, and
// under one that reads every byte as a character of its own (as code page 1252 reads 0xA0 to
// 0xFF), where a second decoding would turn each non-ASCII character into two.
#include <gtest/gtest.h>

#include <cstdint>

#include "cli/platform/device_text_rule.h"
#include "cli/station/session_runner.h"
#include "cli/station/station.h"
#include "tests/cli/station_fixture.h"
#include "text/utf8.h"

namespace lunafer::cli {
namespace {

using fixture::CliFixture;
using fixture::CsvColumn;
using fixture::MemoryLog;
using fixture::QueuedEvents;

constexpr std::size_t INFO1_COLUMN = 2;
constexpr std::size_t DETAIL_COLUMN = 10;

std::string EveryByteACharacter(const DeviceBytes& bytes) {
    std::string text;
    for (const char byte : bytes.view()) {
        AppendUtf8(text, static_cast<std::uint8_t>(byte));
    }
    return text;
}

// Old firmware, whose outcome cannot be followed, with one byte that is not ASCII: "Lünafer".
constexpr std::string_view ACCENTED_OLD_FIRMWARE = "L\xFCnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7";

struct Rule {
    const char* name;
    DeviceTextRule rule;
};

class DecodedOnceTest : public ::testing::TestWithParam<Rule>, public CliFixture {
protected:
    void SetUp() override {
        if (GetParam().rule(DeviceBytes("\xFC")) != "\xC3\xBC") {
            GTEST_SKIP() << "this system's code page does not read 0xFC as U+00FC";
        }
        hid.AddDongle({.infoText1 = std::string(ACCENTED_OLD_FIRMWARE)});
    }

    int Run(std::vector<std::string_view> arguments) {
        console.out.clear();
        console.err.clear();
        Context context{hid, clock, console, GetParam().rule};
        return RunCommand(std::get<Options>(ParseArguments(arguments)), context);
    }

    // One turn at the station, until its record is in the log.
    std::vector<std::string> Station(std::vector<std::string_view> arguments) {
        MemoryLog log;
        QueuedEvents events(clock);
        clock.interrupted = false;
        InlineRunner runner(clock);
        clock.onSleep = [&](int) {
            clock.interrupted = clock.now > 60000 || log.text.find("error") != std::string::npos;
        };
        const Options options = std::get<Options>(ParseArguments(arguments));
        LogFileSink sink = fixture::SinkOf(log, options);
        StationSetup setup{hid, clock, console, events, runner, &sink, [] { return std::int64_t{0}; }};
        setup.deviceText = GetParam().rule;
        EXPECT_EQ(RunStation(options, setup), 0);
        return log.Lines();
    }
};

TEST_P(DecodedOnceTest, FailureMessagesThatQuoteTheDongleKeepItsCharacters) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string out;  // each must be found in its stream
        std::string err;
    };
    const Case cases[] = {
        {{"status"}, "", "(it identifies as 'L\xC3\xBCnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7')"},
        {{"status", "--json"},
         "\"message\":\"This dongle's firmware does not report its pairing status (it identifies as "
         "'L\\u00fcnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7')",
         "(it identifies as 'L\xC3\xBCnafer Dongle,"},
        {{"watch", "--json"}, "(it identifies as 'L\\u00fcnafer Dongle,", "(it identifies as 'L\xC3\xBCnafer Dongle,"},
        {{"pair", "--json"},
         "its outcome cannot be followed: This dongle's firmware does not report its pairing "
         "status (it identifies as 'L\\u00fcnafer Dongle,",
         ""},
        {{"info"}, "Identification:  L\xC3\xBCnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7\n", ""},
        {{"info", "--json"}, "\"info1\":\"L\\u00fcnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7\"", ""},
        {{"list", "--json"}, "\"info1\":\"L\\u00fcnafer Dongle,", ""},
    };
    for (const Case& c : cases) {
        const std::string command(c.arguments[0]);
        Run(c.arguments);
        EXPECT_NE(console.out.find(c.out), std::string::npos) << command << ": " << console.out;
        EXPECT_NE(console.err.find(c.err), std::string::npos) << command << ": " << console.err;
    }
}

TEST_P(DecodedOnceTest, TheStationsDetailColumnKeepsTheDonglesCharacters) {
    const std::vector<std::string> csv = Station({"station", "--log", "mem.csv"});
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(CsvColumn(csv, INFO1_COLUMN)[0], "\"L\xC3\xBCnafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7\"");
    EXPECT_NE(CsvColumn(csv, DETAIL_COLUMN)[0].find("(it identifies as 'L\xC3\xBCnafer Dongle,"), std::string::npos)
        << csv[1];

    const std::vector<std::string> json = Station({"station", "--json", "--log", "mem.jsonl"});
    ASSERT_EQ(json.size(), 1u);
    EXPECT_NE(json[0].find("\"info1\":\"L\\u00fcnafer Dongle,"), std::string::npos) << json[0];
    EXPECT_NE(json[0].find("\"detail\":\"Sent the enter-pairing command, but its outcome cannot be followed: This "
                           "dongle's firmware does not report its pairing status (it identifies as 'L\\u00fcnafer "
                           "Dongle,"),
              std::string::npos)
        << json[0];
}

INSTANTIATE_TEST_SUITE_P(Rules, DecodedOnceTest,
                         ::testing::Values(Rule{"ThePlatforms", PlatformDeviceTextRule()},
                                           Rule{"EveryByteACharacter", &EveryByteACharacter}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lunafer::cli
