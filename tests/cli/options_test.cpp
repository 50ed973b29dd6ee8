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
        BadCase{"TimeoutForStatus", {"status", "--timeout", "5"}, "applies to 'pair' only"},
        BadCase{"ValueForAFlag", {"info", "--json=yes"}, "takes no value"},
        BadCase{"EmptyDevice", {"info", "--device="}, "needs a path"},
        BadCase{"SimulationOptionAlone", {"info", "--sim-firmware", "old"}, "needs --simulate"},
        BadCase{"UnknownFirmware", {"info", "--simulate", "--sim-firmware", "ancient"}, "'new' or 'old'"},
        BadCase{"UnknownPairing", {"pair", "--simulate", "--sim-pairing", "maybe"}, "'success', 'failure' or 'never'"},
        BadCase{"TooManyDongles", {"list", "--simulate", "--sim-dongles", "9"}, "from 0 to 4"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace lunafer::cli
