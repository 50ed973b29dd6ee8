/*
 * Feeds hand-built pairing statuses to a StatusTracker and checks the text and colour class it
 * gives for dongle and keyboard, including what a second Apply() on the same tracker carries over
 * from the first.
 */
#include <gtest/gtest.h>

#include "cli/status_view.h"

namespace lunafer::cli {
namespace {

PairingStatus Status(std::uint8_t dongle, std::uint8_t keyboard, std::uint8_t qualifier) {
    PairingStatus status;
    status.dongleState = dongle;
    status.keyboardState = keyboard;
    status.dongleQualifier = qualifier;
    // PAR_1 is shown as two-digit hex joined by dashes, so 0x05 reads "05" and 0x00 reads "00".
    status.donglePar1 = {0x12, 0x34, 0xAB, 0x05, 0x00};
    return status;
}

TEST(StatusTrackerTest, DongleSuccessWithoutQualifierReadsDefaultButKeyboardSuccessStays) {
    StatusTracker tracker;
    const StatusView view = tracker.Apply(Status(3, 3, 0));
    EXPECT_EQ(view.dongle.state, TEXT_DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, STATE_CLASS_DEFAULT);
    EXPECT_EQ(view.keyboard.state, TEXT_PAIRING_SUCCESSFUL);
    EXPECT_EQ(view.keyboard.colourClass, STATE_CLASS_SUCCESSFUL);
    EXPECT_EQ(view.dongle.par1, "12-34-AB-05-00");
}

TEST(StatusTrackerTest, UnknownCodeShowsDefaultAndKeepsThePreviousClass) {
    StatusTracker tracker;
    // This first status sets the classes to be kept: failed for the dongle, pairing for the
    // keyboard. The codes 7 and 200 then change the texts alone.
    tracker.Apply(Status(10, 1, 1));
    const StatusView view = tracker.Apply(Status(7, 200, 1));
    EXPECT_EQ(view.dongle.state, TEXT_DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, STATE_CLASS_FAILED);
    EXPECT_EQ(view.keyboard.state, TEXT_DEFAULT);
    EXPECT_EQ(view.keyboard.colourClass, STATE_CLASS_PAIRING);
}

TEST(StatusTrackerTest, KeptSuccessClassStillFallsToDefaultWithoutQualifier) {
    StatusTracker tracker;
    tracker.Apply(Status(3, 0, 1));
    const StatusView view = tracker.Apply(Status(9, 0, 0));
    EXPECT_EQ(view.dongle.state, TEXT_DEFAULT);
    EXPECT_EQ(view.dongle.colourClass, STATE_CLASS_DEFAULT);
}

}  // namespace
}  // namespace lunafer::cli
