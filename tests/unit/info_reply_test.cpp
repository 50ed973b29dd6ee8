#include <gtest/gtest.h>

#include <string>

#include "protocol/info_reply.h"

namespace lunafer {
namespace {

// An information reply carrying `text` from position 6 on (no terminator added past 50 bytes).
HidReport InfoReply(const std::string& text) {
    HidReport reply{};
    reply[0] = 0x01;
    reply[1] = 0x0D;
    for (std::size_t i = 0; i < text.size() && 6 + i < reply.size(); ++i) {
        reply[6 + i] = static_cast<std::uint8_t>(text[i]);
    }
    return reply;
}

TEST(ExtractInfoTextTest, StopsAtFirstZeroByte) {
    HidReport reply = InfoReply("Dongle,FW");
    reply[20] = 'X';  // after the terminator: not shown
    EXPECT_EQ(ExtractInfoText(reply), "Dongle,FW");
}

TEST(ExtractInfoTextTest, AllZeroGivesEmptyText) {
    EXPECT_EQ(ExtractInfoText(InfoReply("")), "");
}

TEST(ExtractInfoTextTest, FiftyBytesWithoutTerminatorNeverShowTheTail) {
    HidReport reply = InfoReply(std::string(58, 'A'));
    EXPECT_EQ(ExtractInfoText(reply), std::string(50, 'A'));
}

TEST(ExtractInfoTextTest, HighBytesArePassedOnUnchanged) {
    const std::string gbk = "\xC4\xE3\xBA\xC3";  // two GBK characters
    EXPECT_EQ(ExtractInfoText(InfoReply(gbk)), gbk);
}

struct CapabilityCase {
    const char* name;
    std::string text;
    CapabilityFlags expected;
};

class CapabilityTest : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(CapabilityTest, ReadsPlacesFiveSevenAndEightAfterTheFifthComma) {
    EXPECT_EQ(ParseCapabilityFlags(InfoReply(GetParam().text)), GetParam().expected);
}

// After the fifth comma: place 5 decides polling, places 7 and 8 the address change.
INSTANTIATE_TEST_SUITE_P(
    Table, CapabilityTest,
    ::testing::Values(CapabilityCase{"Neither", "a,b,c,d,e,ABCD1F07", {false, false}},         // 0x31 0x30 0x37
                      CapabilityCase{"Polling", "a,b,c,d,e,ABCD2F07", {true, false}},          // 0x32 0x30 0x37
                      CapabilityCase{"AddressByPlace8", "a,b,c,d,e,ABCD1F08", {false, true}},  // 0x31 0x30 0x38
                      CapabilityCase{"AddressByPlace7", "a,b,c,d,e,ABCD1F10", {false, true}},  // 0x31 0x31 0x30
                      CapabilityCase{"Both", "a,b,c,d,e,ABCD9F19", {true, true}},              // 0x39 0x31 0x39
                      CapabilityCase{"FourCommasOnly", "a,b,c,d,ABCD9F19", {false, false}},
                      CapabilityCase{"SixthCommaIgnored", "a,b,c,d,e,ABCD1F07,ABCD9F19", {false, false}},
                      CapabilityCase{"HighByteAboveDigits",
                                     "a,b,c,d,e,ABCD\xA0"
                                     "F07",
                                     {true, false}},
                      CapabilityCase{"Empty", "", {false, false}}),
    [](const auto& p) { return p.param.name; });

TEST(CapabilityTest, CommaAfterZeroByteCounts) {
    HidReport reply = InfoReply("a,b,c,d,");  // four commas, then the terminator at 14
    const std::string tail = ",ABCD9F19";
    for (std::size_t i = 0; i < tail.size(); ++i) {
        reply[15 + i] = static_cast<std::uint8_t>(tail[i]);
    }
    ASSERT_EQ(ExtractInfoText(reply), "a,b,c,d,");
    EXPECT_EQ(ParseCapabilityFlags(reply), (CapabilityFlags{true, true}));
}

TEST(CapabilityTest, FifthCommaAtLastTextPositionReadsTheReportTail) {
    HidReport reply = InfoReply(std::string(45, 'x') + ",,,,");  // commas at 51..54
    reply[55] = ',';
    reply[60] = '9';
    reply[62] = '1';
    EXPECT_EQ(ParseCapabilityFlags(reply), (CapabilityFlags{true, true}));
}

}  // namespace
}  // namespace lunafer
