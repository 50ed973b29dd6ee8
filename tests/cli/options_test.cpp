#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace lunafer::cli {
namespace {

// Takes the vector by value so that a test can pass a braced list. The vector is gone when this
// returns but the characters are not: they are literals or strings that the calling test still
// holds.
std::variant<Options, UsageError> Parse(std::vector<std::string_view> arguments) {
    return ParseArguments(arguments);
}

TEST(OptionsTest, ReadsCommandAndOptionsInAnyOrder) {
    // The command stands between options on purpose, and both ways to give a value are mixed:
    // "--timeout=5" in one argument, "--device" with its value in the next.
    const auto parsed = Parse({"--json", "pair", "--timeout=5", "--device", "/dev/hidraw3", "--simulate",
                               "--sim-pairing", "never", "--sim-firmware=old", "--sim-unplug-after", "2"});
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.command, Command::Pair);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.pairTimeoutS, 5);
    EXPECT_EQ(options.device, "/dev/hidraw3");
    EXPECT_TRUE(options.simulate);
    EXPECT_EQ(options.sim.pairing, SimPairing::Never);
    EXPECT_EQ(options.sim.firmware, SimFirmware::Old);
    EXPECT_EQ(options.sim.unplugAfterPolls, 2);
}

TEST(OptionsTest, ReadsRecordAndReplay) {
    const Options recorded = std::get<Options>(Parse({"--record", "a.hidrec", "--simulate", "info"}));
    EXPECT_EQ(recorded.recordFile, "a.hidrec");
    EXPECT_FALSE(recorded.replayFile);
    const Options replayed = std::get<Options>(Parse({"status", "--replay=b.hidrec", "--replay-speed", "0.5"}));
    EXPECT_EQ(replayed.replayFile, "b.hidrec");
    EXPECT_EQ(replayed.replaySpeed, 0.5);
    EXPECT_EQ(std::get<Options>(Parse({"status", "--replay", "b"})).replaySpeed, 1.0);
    // 0 skips the waits; above it, a hundredth is the slowest.
    for (const double speed : {0.0, 0.01, 1000.0}) {
        EXPECT_EQ(
            std::get<Options>(Parse({"status", "--replay", "b", "--replay-speed", std::to_string(speed)})).replaySpeed,
            speed);
    }
}

TEST(OptionsTest, PairTimeoutDefaultsToSixtySeconds) {
    EXPECT_EQ(std::get<Options>(Parse({"pair"})).pairTimeoutS, 60);
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingElse) {
    // The first case has a valid command before --help, and Help still replaces it. The other two
    // have no command at all, which would otherwise be refused with "No command".
    EXPECT_EQ(std::get<Options>(Parse({"status", "--help"})).command, Command::Help);
    EXPECT_EQ(std::get<Options>(Parse({"-h"})).command, Command::Help);
    EXPECT_EQ(std::get<Options>(Parse({"--version"})).command, Command::Version);
}

// One refused command line. The name becomes part of the test's name, so it must be unique in the
// table and made of letters, digits and underscores only; "says" needs to be only a part of the
// message.
struct BadCase {
    const char* name;
    std::vector<std::string_view> arguments;
    const char* says;
};

class BadArgumentsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArgumentsTest, AreRefusedWithAReason) {
    const auto parsed = Parse(GetParam().arguments);
    // This has to stop the test on failure, since the std::get below would throw on an Options.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().says), std::string::npos)
        << std::get<UsageError>(parsed).message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadArgumentsTest,
    ::testing::Values(
        BadCase{"NoCommand", {}, "No command"},
        BadCase{"UnknownCommand", {"frobnicate"}, "Unknown command 'frobnicate'"},
        BadCase{"TwoCommands", {"info", "status"}, "give one command"},
        BadCase{"UnknownLongOption", {"info", "--bogus"}, "Unknown option"},
        BadCase{"UnknownShortOption", {"info", "-x"}, "Unknown option '-x'"},
        BadCase{"TimeoutWithoutValue", {"pair", "--timeout"}, "needs a value"},
        BadCase{"TimeoutZero", {"pair", "--timeout", "0"}, "--timeout takes whole seconds"},
        BadCase{"TimeoutWithUnit", {"pair", "--timeout", "5s"}, "--timeout takes whole seconds"},
        BadCase{"TimeoutTooLong", {"pair", "--timeout", "99999"}, "--timeout takes whole seconds"},
        BadCase{"TimeoutForStatus", {"status", "--timeout", "5"}, "applies to 'pair' and 'station' only"},
        BadCase{"ValueForAFlag", {"info", "--json=yes"}, "takes no value"},
        BadCase{"EmptyDevice", {"info", "--device="}, "needs a path"},
        BadCase{"SimulationOptionAlone", {"info", "--sim-firmware", "old"}, "needs --simulate"},
        BadCase{"UnknownFirmware", {"info", "--simulate", "--sim-firmware", "ancient"}, "'new' or 'old'"},
        BadCase{"UnknownPairing",
                {"pair", "--simulate", "--sim-pairing", "maybe"},
                "'success', 'failure', 'never' or 'mixed'"},
        BadCase{"TooManyDongles", {"list", "--simulate", "--sim-dongles", "9"}, "from 0 to 4"},
        BadCase{"LogForPair", {"pair", "--log", "x.csv"}, "--log applies to 'station' and 'report' only"},
        BadCase{"RepeatForWatch", {"watch", "--repeat"}, "--repeat applies to 'station' only"},
        BadCase{"EmptyLog", {"station", "--log="}, "--log needs a file name"},
        BadCase{"DeviceForStation", {"station", "--device", "/dev/hidraw1"}, "does not apply to 'station'"},
        BadCase{"ArrivalsForPair", {"pair", "--simulate", "--sim-arrivals", "3"}, "apply to 'station' only"},
        BadCase{"MixedPairingForPair", {"pair", "--simulate", "--sim-pairing", "mixed"}, "apply to 'station' only"},
        BadCase{"NoArrivals", {"station", "--simulate", "--sim-arrivals", "0"}, "from 1 to 10000"},
        BadCase{"NegativeGap", {"station", "--simulate", "--sim-gap", "-1"}, "--sim-gap takes milliseconds"},
        BadCase{"SeedWithoutSimulate", {"station", "--sim-seed", "7"}, "needs --simulate"},
        BadCase{"RecordWithoutFile", {"info", "--record"}, "needs a value"},
        BadCase{"EmptyReplay", {"info", "--replay="}, "needs a file name"},
        BadCase{"ReplayWithSimulate", {"info", "--replay", "r", "--simulate"}, "takes neither --simulate"},
        BadCase{"ReplayWithRecord", {"info", "--replay", "r", "--record", "w"}, "takes neither --record"},
        BadCase{"SpeedWithoutReplay", {"info", "--replay-speed", "2"}, "--replay-speed needs --replay"},
        BadCase{
            "NegativeSpeed", {"info", "--replay", "r", "--replay-speed", "-1"}, "of 0 (no waits) or from 0.01 to 1000"},
        BadCase{"SpeedNotANumber",
                {"info", "--replay", "r", "--replay-speed", "nan"},
                "of 0 (no waits) or from 0.01 to 1000"},
        BadCase{
            "SpeedTooHigh", {"info", "--replay", "r", "--replay-speed", "1e9"}, "of 0 (no waits) or from 0.01 to 1000"},
        // So slow that a replay would sleep for centuries, and its arithmetic overflow.
        BadCase{"SpeedTooLow", {"info", "--replay", "r", "--replay-speed", "1e-9"}, "or from 0.01 to 1000, not '1e-9'"},
        BadCase{"SpeedTiny", {"info", "--replay", "r", "--replay-speed", "1e-300"}, "or from 0.01 to 1000"},
        BadCase{"SpeedJustTooLow", {"info", "--replay", "r", "--replay-speed", "0.0099"}, "or from 0.01 to 1000"},
        BadCase{"SinceForStation", {"station", "--since", "2026-12-16"}, "--since applies to 'report' only"},
        BadCase{"ReportWithoutLog", {"report"}, "'report' reads a station's log: give it with --log LOG."},
        BadCase{"ReportWithSimulate", {"report", "--log", "x.csv", "--simulate"}, "does not apply to 'report'"},
        BadCase{"SinceNotATime",
                {"report", "--log", "x.csv", "--since", "yesterday"},
                "--since takes a UTC time, as 2026-12-16"},
        BadCase{"UntilWithOffset",
                {"report", "--log", "x.csv", "--until", "2026-12-16T04:00+01:00"},
                "--until takes a UTC time"},
        BadCase{"SinceAfterUntil",
                {"report", "--log", "x.csv", "--since", "2026-12-17", "--until", "2026-12-16"},
                "--since must come before --until"},
        BadCase{"PasswordInTheAddress", {"station", "--log", "postgresql://line:s3cret@db/line"}, "holds a password"},
        BadCase{"NeitherUriNorBare", {"report", "--log", "postgresql:line"}, "postgresql://... or postgresql: alone"},
        BadCase{"EmptyStationName", {"station", "--station-name="}, "--station-name needs a name"},
        BadCase{"StationNameWithControls", {"station", "--station-name", "a\x1b[2J"}, "printable UTF-8"},
        BadCase{"LongStationName",
                {"station", "--station-name", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
                "1 to 64 bytes"},
        BadCase{"StationNameForPair", {"pair", "--station-name", "x"}, "applies to 'station' and 'report' only"}),
    [](const auto& p) { return p.param.name; });

// Every place that names the user's argument in its message shows it escaped: no control
// character or invalid UTF-8 reaches the terminal, and the argument can still be recognised.
TEST(OptionsTest, ArgumentsNamedInAMessageAreEscaped) {
    const std::string hostile = "\x1B[2J\rx\x7F\xC2\x9B\xFF";
    const std::string shown = "\\x1B[2J\\x0Dx\\x7F\\x9B\\xFF";
    const std::string option = "--" + hostile;
    const std::string valued = option + "=1";
    const std::string shortOption = "-" + hostile;
    const std::string simOption = "--sim-" + hostile;
    const std::vector<std::vector<std::string_view>> cases = {
        {"info", shortOption},
        {"info", option},
        {"info", valued},
        {"info", simOption, "1"},
        {hostile},
        {"info", hostile},
        {"pair", "--timeout", hostile},
        {"info", "--replay", "r", "--replay-speed", hostile},
        {"info", "--simulate", "--sim-firmware", hostile},
        {"pair", "--simulate", "--sim-pairing", hostile},
        {"info", "--simulate", "--sim-open-error", hostile},
        {"station", "--station-name", hostile},
    };
    for (const auto& arguments : cases) {
        const auto parsed = Parse(arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << arguments.back();
        const std::string& message = std::get<UsageError>(parsed).message;
        EXPECT_NE(message.find(shown), std::string::npos) << message;
        for (const char c : message) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte < 0x80)) << message;
        }
    }
}

// A station's name goes raw into every record and the database: none of the characters a shown
// text escapes, which would reorder or hide the text around the name where it is read.
TEST(OptionsTest, AStationNameHoldsNothingThatIsEscapedWhenShown) {
    const struct {
        std::string character;
        std::string_view shown;
    } cases[] = {
        {"\u202E", "\\u202E"},  // right-to-left override
        {"\u2066", "\\u2066"},  // left-to-right isolate
        {"\u2069", "\\u2069"},  // pop directional isolate
        {"\u200F", "\\u200F"},  // right-to-left mark
        {"\u061C", "\\u061C"},  // Arabic letter mark
        {"\u200B", "\\u200B"},  // zero-width space
        {"\uFEFF", "\\uFEFF"},  // zero-width no-break space
        {"\u2028", "\\u2028"},  // line separator
        {"\x7F", "\\x7F"},
    };
    for (const auto& [character, shown] : cases) {
        const std::string name = "line" + character + "1";
        for (const std::string_view command : {"station", "report"}) {
            const auto parsed = Parse({command, "--log", "x.csv", "--station-name", name});
            ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << shown;
            EXPECT_NE(std::get<UsageError>(parsed).message.find("'line" + std::string(shown) + "1'"), std::string::npos)
                << std::get<UsageError>(parsed).message;
        }
    }
    EXPECT_TRUE(std::holds_alternative<Options>(Parse({"station", "--station-name", "站 1 — línea"})));
}

TEST(OptionsTest, ReadsTheReportsOptions) {
    const Options options = std::get<Options>(Parse({"report", "--json", "--log", "postgresql:", "--station-name",
                                                     "line-1", "--since", "2026-12-16", "--until=2026-12-16T12:00Z"}));
    EXPECT_EQ(options.command, Command::Report);
    EXPECT_EQ(options.logPath, "postgresql:");
    EXPECT_EQ(options.stationName, "line-1");
    EXPECT_EQ(options.sinceS, 1797379200);
    EXPECT_EQ(options.untilS, 1797379200 + 12 * 3600);
    EXPECT_FALSE(std::get<Options>(Parse({"report", "--log", "x.csv"})).sinceS);
}

TEST(OptionsTest, ReadsTheStationsOptions) {
    // A gap of 0 is the lowest one accepted (the table refuses -1), and "mixed", refused there for
    // 'pair', is valid here.
    const auto parsed = Parse({"station", "--log", "out.csv", "--repeat", "--timeout", "30", "--simulate",
                               "--sim-arrivals=12", "--sim-gap", "0", "--sim-seed", "9", "--sim-pairing", "mixed"});
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.command, Command::Station);
    EXPECT_EQ(options.logPath, "out.csv");
    EXPECT_TRUE(options.repeat);
    EXPECT_EQ(options.pairTimeoutS, 30);
    EXPECT_EQ(options.sim.arrivals, 12);
    EXPECT_EQ(options.sim.arrivalGapMs, 0);
    EXPECT_EQ(options.sim.seed, 9u);
    EXPECT_EQ(options.sim.pairing, SimPairing::Mixed);
}

}  // namespace
}  // namespace lunafer::cli
