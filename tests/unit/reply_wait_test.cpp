#include <gtest/gtest.h>

#include <functional>

#include "hid/reply_wait.h"

namespace lunafer {
namespace {

// Answers every read with what `next` makes of the read's number. Its clock moves only when a
// read takes time: `wholeTimeOut` makes every read last as long as it may.
class EndlessDevice : public HidDevice {
public:
    std::function<ReadOutcome(int, HidReport&)> next;
    int reads = 0;
    bool wholeTimeOut = false;
    std::int64_t now = 0;
    bool Write(const HidReport&, int) override { return true; }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        if (wholeTimeOut) {
            now += timeoutMs;
        }
        return next(reads++, buffer);
    }
    std::int64_t NowMs() const override { return now; }
};

ReadOutcome Report(HidReport& buffer, std::uint8_t command) {
    buffer = {};
    buffer[0] = 0x01;
    buffer[1] = command;
    return {ReadStatus::Completed, 64};
}

TEST(AwaitReplyTest, ReadsPastOtherReportsToTheWantedOne) {
    EndlessDevice device;
    device.next = [](int n, HidReport& b) { return n < 40 ? Report(b, 0x51) : Report(b, 0x0D); };
    HidReport inReport{};
    HidReport buffer{};
    EXPECT_TRUE(AwaitReply(device, inReport, buffer, 0x0D, 200));
    EXPECT_EQ(device.reads, 41);
}

TEST(AwaitReplyTest, EachWayOfNeverAnsweringEndsWithinItsBudget) {
    struct Case {
        const char* name;
        std::function<ReadOutcome(int, HidReport&)> next;
        int expectedReads;
    };
    const Case cases[] = {
        {"silent",
         [](int, HidReport&) {
             return ReadOutcome{ReadStatus::TimedOut, 0};
         },
         5},
        {"failing",
         [](int, HidReport&) {
             return ReadOutcome{ReadStatus::Failed, 0};
         },
         5},
        {"empty reports",
         [](int, HidReport&) {
             return ReadOutcome{ReadStatus::Completed, 0};
         },
         5},
        {"flood of others", [](int, HidReport& b) { return Report(b, 0x51); }, 100},
        {"others then silence",
         [](int n, HidReport& b) {
             return n < 3 ? Report(b, 0x51) : ReadOutcome{ReadStatus::TimedOut, 0};
         },
         8},
    };
    for (const Case& c : cases) {
        EndlessDevice device;
        device.next = c.next;
        HidReport inReport{};
        HidReport buffer{};
        EXPECT_FALSE(AwaitReply(device, inReport, buffer, 0x0D, 200)) << c.name;
        EXPECT_EQ(device.reads, c.expectedReads) << c.name;
    }
}

// Reports of other commands that each come just before the read's time-out: the count bound alone
// would wait 100 reads of 200 ms. The time bound ends the wait after a second, and no read is
// given longer than what is left of it.
TEST(AwaitReplyTest, SlowStreamOfOthersEndsWithTheTimeBound) {
    EndlessDevice device;
    device.wholeTimeOut = true;
    device.next = [](int, HidReport& b) { return Report(b, 0x51); };
    HidReport inReport{};
    HidReport buffer{};
    EXPECT_FALSE(AwaitReply(device, inReport, buffer, 0x0D, 300));
    EXPECT_EQ(device.now, ReplyWaitBudget{}.timeMs);
    EXPECT_EQ(device.reads, 4);  // 300, 300, 300, then the 100 left
}

TEST(AwaitReplyTest, AReportWithoutIdIsShiftedAndCanStillMatch) {
    EndlessDevice device;
    device.next = [](int, HidReport& b) {
        b = {};
        b[2] = 0x0D;  // id 0x00 dropped: byte 2 lands at position 1
        return ReadOutcome{ReadStatus::Completed, 64};
    };
    HidReport inReport{};
    HidReport buffer{};
    EXPECT_TRUE(AwaitReply(device, inReport, buffer, 0x0D, 200));
}

}  // namespace
}  // namespace lunafer
