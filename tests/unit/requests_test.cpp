#include <gtest/gtest.h>

#include <vector>

#include "protocol/requests.h"

namespace lunafer {
namespace {

struct RequestCase {
    const char* name;
    HidReport (*build)();
    std::vector<std::uint8_t> leading;  // bytes 0.. that are set; the rest must be zero
};

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, IsSixtyFourBytesWithIdCommandAndFixedParameters) {
    const RequestCase& c = GetParam();
    const HidReport report = c.build();
    for (std::size_t i = 0; i < report.size(); ++i) {
        const std::uint8_t expected = i < c.leading.size() ? c.leading[i] : 0x00;
        EXPECT_EQ(report[i], expected) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllRequests, RequestTest,
    ::testing::Values(RequestCase{"GetInfo", BuildGetInfoRequest, {0x01, 0x0D}},
                      RequestCase{"PairingStatus", BuildPairingStatusRequest, {0x01, 0x51}},
                      RequestCase{"EnterPairing", BuildEnterPairingRequest, {0x01, 0x14, 0x03, 0x00, 0x00}},
                      RequestCase{"ChangePairAddr", BuildChangePairAddrRequest, {0x01, 0x50, 0x03, 0x02, 0x63}}),
    [](const auto& p) { return p.param.name; });

TEST(OutputReportTest, ExtraParametersBeyondTheReportAreDropped) {
    const HidReport report =
        MakeOutputReport(0x77, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
                                45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65});
    EXPECT_EQ(report[0], HID_REPORT_ID);
    EXPECT_EQ(report[1], 0x77);
    EXPECT_EQ(report[63], 62);
}

}  // namespace
}  // namespace lunafer
