#include <gtest/gtest.h>

#include "protocol/pairing_status.h"

namespace lunafer {
namespace {

HidReport StatusReply() {
    HidReport reply{};
    for (std::size_t i = 0; i < reply.size(); ++i) {
        reply[i] = static_cast<std::uint8_t>(i);  // each byte tells its position
    }
    reply[0] = 0x01;
    reply[1] = 0x51;
    return reply;
}

TEST(ParsePairingStatusTest, TakesEachFieldFromItsPositionHighestAddressByteFirst) {
    const auto status = ParsePairingStatus(StatusReply(), 64);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->dongleQualifier, 41);
    EXPECT_EQ(status->keyboardState, 42);
    EXPECT_EQ(status->keyboardPar2, (PairAddress{47, 46, 45, 44, 43}));
    EXPECT_EQ(status->keyboardPar1, (PairAddress{52, 51, 50, 49, 48}));
    EXPECT_EQ(status->dongleState, 53);
    EXPECT_EQ(status->donglePar2, (PairAddress{58, 57, 56, 55, 54}));
    EXPECT_EQ(status->donglePar1, (PairAddress{63, 62, 61, 60, 59}));
}

TEST(ParsePairingStatusTest, RejectsAnythingButAFullStatusReply) {
    for (int count : {-1, 0, 1, 63}) {
        EXPECT_FALSE(ParsePairingStatus(StatusReply(), count)) << "count " << count;
    }
    for (int command : {0x0D, 0x00, 0x50, 0xFF}) {
        HidReport reply = StatusReply();
        reply[1] = static_cast<std::uint8_t>(command);
        EXPECT_FALSE(ParsePairingStatus(reply, 64)) << "command " << command;
    }
}

TEST(ParsePairingStatusTest, DoesNotLookAtTheReportId) {
    HidReport reply = StatusReply();
    reply[0] = 0x7F;
    EXPECT_TRUE(ParsePairingStatus(reply, 64));
}

TEST(FormatPairAddressTest, TwoUpperCaseDigitsPerByteJoinedByHyphens) {
    EXPECT_EQ(FormatPairAddress({0x12, 0x34, 0xAB, 0x05, 0x00}), "12-34-AB-05-00");
    EXPECT_EQ(FormatPairAddress({0, 0, 0, 0, 0}), "00-00-00-00-00");
    EXPECT_EQ(FormatPairAddress({0xA0, 0x0F, 0xFF, 0x10, 0x09}), "A0-0F-FF-10-09");
}

}  // namespace
}  // namespace lunafer
