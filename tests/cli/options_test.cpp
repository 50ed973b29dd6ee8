#include <gtest/gtest.h>

#include <vector>

#include "cli/options.h"

namespace lunafer::cli {
namespace {

std::variant<Options, UsageError> Parse(std::vector<std::string_view> arguments) {
    return ParseArguments(arguments);
}

TEST(OptionsTest, ReadsCommandAndOptionsInAnyOrder) {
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
}

TEST(OptionsTest, PairTimeoutDefaultsToSixtySeconds) {
    EXPECT_EQ(std::get<Options>(Parse({"pair"})).pairTimeoutS, 60);
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(std::get<Options>(Parse({"status", "--help"})).command, Command::Help);
    EXPECT_EQ(std::get<Options>(Parse({"-h"})).command, Command::Help);
    EXPECT_EQ(std::get<Options>(Parse({"--version"})).command, Command::Version);
}

struct BadCase {
    const char* name;
    std::vector<std::string_view> arguments;
    const char* says;
};

class BadArgumentsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArgumentsTest, AreRefusedWithAReason) {
    const auto parsed = Parse(GetParam().arguments);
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
        BadCase{"LogForPair", {"pair", "--log", "x.csv"}, "--log applies to 'station' only"},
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
        BadCase{"NegativeSpeed", {"info", "--replay", "r", "--replay-speed", "-1"}, "from 0 (no waits) to 1000"},
        BadCase{"SpeedNotANumber", {"info", "--replay", "r", "--replay-speed", "nan"}, "from 0 (no waits) to 1000"},
        BadCase{"SpeedTooHigh", {"info", "--replay", "r", "--replay-speed", "1e9"}, "from 0 (no waits) to 1000"}),
    [](const auto& p) { return p.param.name; });

TEST(OptionsTest, ReadsTheStationsOptions) {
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
