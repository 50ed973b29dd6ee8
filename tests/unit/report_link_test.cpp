#include <gtest/gtest.h>

#include <vector>

#include "hid/report_link.h"

namespace lunafer {
namespace {

HidReport Pattern(std::uint8_t first) {
    HidReport r{};
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i] = static_cast<std::uint8_t>(first + i);
    }
    return r;
}

constexpr std::uint8_t kOld = 0xEE;

struct CopyCase {
    const char* name;
    std::uint8_t reportId;
    int count;
    int expectedResult;
    int expectedFromIndex;  // destination[i] == received[i + expectedFromIndex] for i < result
};

class CopyReceivedReportTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyReceivedReportTest, DeliversByTheReportIdAndKeepsTheRest) {
    const CopyCase& c = GetParam();
    HidReport received = Pattern(0x10);
    received[0] = c.reportId;
    HidReport destination{};
    destination.fill(kOld);

    const int result = CopyReceivedReport(received, c.count, destination);

    ASSERT_EQ(result, c.expectedResult);
    for (int i = 0; i < 64; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i < result) {
            EXPECT_EQ(destination[at], received[at + static_cast<std::size_t>(c.expectedFromIndex)]) << i;
        } else {
            EXPECT_EQ(destination[at], kOld) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyReceivedReportTest,
    ::testing::Values(CopyCase{"FullWithId", 0x01, 64, 64, 0}, CopyCase{"FullWithoutId", 0x00, 64, 63, 1},
                      CopyCase{"TenBytesWithId", 0x01, 10, 10, 0}, CopyCase{"OneZeroByte", 0x00, 1, 0, 1},
                      CopyCase{"NothingReceived", 0x01, 0, 0, 0}, CopyCase{"NegativeCount", 0x01, -1, 0, 0},
                      CopyCase{"CountBeyondBuffer", 0x01, 1000, 64, 0},
                      CopyCase{"CountBeyondBufferWithoutId", 0x00, 65, 63, 1}),
    [](const auto& p) { return p.param.name; });

// A device that answers each call from a script.
class ScriptedDevice : public HidDevice {
public:
    std::vector<ReadOutcome> reads;
    HidReport incoming = Pattern(0x40);
    bool writeResult = true;
    int lastWriteTimeout = 0;
    int lastReadTimeout = 0;

    bool Write(const HidReport&, int timeoutMs) override {
        lastWriteTimeout = timeoutMs;
        return writeResult;
    }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        lastReadTimeout = timeoutMs;
        ReadOutcome outcome = reads.front();
        reads.erase(reads.begin());
        if (outcome.status == ReadStatus::Completed) {
            buffer = incoming;
        }
        return outcome;
    }
};

TEST(ReadInputReportTest, MapsOutcomesToCountsAndLeavesDestinationOnFailure) {
    struct Case {
        ReadOutcome outcome;
        int expected;
        bool destinationChanged;
    };
    const Case cases[] = {
        {{ReadStatus::Completed, 64}, 64, true},
        {{ReadStatus::Completed, 0}, 0, false},
        {{ReadStatus::TimedOut, 0}, 0, false},
        {{ReadStatus::Failed, 0}, -1, false},
    };
    for (const Case& c : cases) {
        ScriptedDevice device;
        device.reads = {c.outcome};
        HidReport inReport{};
        HidReport destination{};
        destination.fill(kOld);
        EXPECT_EQ(ReadInputReport(device, inReport, destination, 30), c.expected);
        EXPECT_EQ(device.lastReadTimeout, 30);
        EXPECT_EQ(destination[5] != kOld, c.destinationChanged);
    }
}

TEST(WriteOutputReportTest, BoundsTheWaitAndPassesTheResultOn) {
    ScriptedDevice device;
    device.writeResult = false;
    EXPECT_FALSE(WriteOutputReport(device, HidReport{}));
    EXPECT_EQ(device.lastWriteTimeout, WRITE_TIMEOUT_MS);
    device.writeResult = true;
    EXPECT_TRUE(WriteOutputReport(device, HidReport{}));
}

}  // namespace
}  // namespace lunafer
