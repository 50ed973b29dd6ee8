#include <gtest/gtest.h>

#include <algorithm>

#include "cli/exit_codes.h"
#include "hid/forwarding_hid.h"
#include "hid/reply_wait.h"
#include "protocol/requests.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/wanted_ids.h"
#include "ui/texts.h"

namespace lunafer::cli {
namespace {

using fixture::CliFixture;
using fixture::OldFirmware;
using lunafer::testing::WantedHidrawPath;
using lunafer::testing::WantedIds;
using sim::FirmwareConfig;
using sim::VirtualDonglePath;
using sim::VirtualInterfacePath;

// How many times `report` was written; the virtual dongle keeps the last few, all of a short run.
int CountWrites(const sim::WrittenReports& writes, const HidReport& report) {
    EXPECT_LE(writes.count(), sim::WrittenReports::KEPT);
    const std::vector<HidReport> kept = writes.last();
    return static_cast<int>(std::count(kept.begin(), kept.end(), report));
}

// ---- Which interface a command may open ----

class DeviceSelectionTest : public ::testing::Test, public CliFixture {};

// The three paths fail for different reasons: the first is listed but breaks the path rule, the
// second is neither listed nor a dongle path, and the third has the right form but is not plugged
// in.
TEST_F(DeviceSelectionTest, DeviceMustBeAListedInterfaceThatMatchesThePathRule) {
    const auto foreign = hid.AddForeignInterface(VirtualInterfacePath(WantedIds(0), 7));
    // A usable dongle is present, so NoDongle also shows that a wrong --device is not quietly
    // replaced by another device.
    hid.AddDongle();
    for (const std::string& wanted :
         {VirtualInterfacePath(WantedIds(0), 7), std::string("/etc/passwd"), VirtualDonglePath(9)}) {
        EXPECT_EQ(Cli({"info", "--device", wanted}), ToInt(ExitCode::NoDongle)) << wanted;
    }
    EXPECT_EQ(hid.opensOf(foreign), 0);
    EXPECT_NE(console.err.find("Run 'lunaferctl list'"), std::string::npos);
}

TEST_F(DeviceSelectionTest, PicksTheNamedDongleByPathOrByTheNodeBeforeTheHash) {
    const auto first = hid.AddDongle({}, WantedHidrawPath(1));
    const auto second = hid.AddDongle({}, WantedHidrawPath(2));
    EXPECT_EQ(Cli({"info", "--device", "/dev/hidraw2"}), 0);
    EXPECT_EQ(Cli({"info", "--device", WantedHidrawPath(1)}), 0);
    // One open for each dongle after two runs: naming one leaves the other untouched.
    EXPECT_EQ(hid.opensOf(first), 1);
    EXPECT_EQ(hid.opensOf(second), 1);
    // The node must match in full; "/dev/hidraw" is merely a prefix of both nodes and selects
    // neither.
    EXPECT_EQ(Cli({"info", "--device", "/dev/hidraw"}), ToInt(ExitCode::NoDongle));
}

// An open error on an earlier dongle is not final while a later one opens. The printed path tells
// the user which one was taken.
TEST_F(DeviceSelectionTest, WithoutDeviceTheFirstDongleThatOpensIsUsed) {
    const auto denied = hid.AddDongle();
    const auto usable = hid.AddDongle({}, VirtualDonglePath(2));
    hid.SetOpenError(denied, OpenError::PermissionDenied);
    EXPECT_EQ(Cli({"info"}), 0);
    EXPECT_EQ(hid.opensOf(usable), 1);
    EXPECT_NE(console.out.find(VirtualDonglePath(2)), std::string::npos);
}

struct OpenFailureCase {
    const char* name;
    OpenError error;
    ExitCode code;
};

// Combines the parameter with the fixture, so each row of the table runs the five device commands
// on a fresh machine.
class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase>, public CliFixture {};

TEST_P(OpenFailureTest, EachCommandEndsWithTheCodeForWhyTheDongleDidNotOpen) {
    hid.SetOpenError(hid.AddDongle(), GetParam().error);
    for (const std::string_view command : {"info", "status", "watch", "pair", "change-address"}) {
        EXPECT_EQ(Cli({command}), ToInt(GetParam().code)) << command;
    }
    EXPECT_EQ(hid.writes(0).count(), 0u);
}

// Busy and Other share an exit code; Permission has its own. The row names become part of the test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, OpenFailureTest,
                         ::testing::Values(OpenFailureCase{"Permission", OpenError::PermissionDenied,
                                                           ExitCode::Permission},
                                           OpenFailureCase{"Busy", OpenError::Busy, ExitCode::DeviceError},
                                           OpenFailureCase{"Other", OpenError::Other, ExitCode::DeviceError}),
                         [](const auto& p) { return p.param.name; });

// How to get access is the platform's warning (hid/linux: the udev rule); the failure names the node.
TEST_F(DeviceSelectionTest, PermissionDeniedNamesThatNode) {
    hid.SetOpenError(hid.AddDongle(), OpenError::PermissionDenied);
    EXPECT_EQ(Cli({"status"}), ToInt(ExitCode::Permission));
    EXPECT_NE(console.err.find("'" + VirtualDonglePath() + "': permission denied"), std::string::npos) << console.err;
}

// An empty result and a failed listing are different outcomes: the first is NoDongle with a hint
// to plug in, the second a DeviceError.
TEST_F(DeviceSelectionTest, NoDongleAndAFailedListingAreTold) {
    hid.AddForeignInterface(VirtualInterfacePath("vid_046d&pid_c077", 1));
    EXPECT_EQ(Cli({"status"}), ToInt(ExitCode::NoDongle));
    EXPECT_NE(console.err.find("Plug the receiver in"), std::string::npos);
    hid.SetListingFails(true);
    EXPECT_EQ(Cli({"list"}), ToInt(ExitCode::DeviceError));
}

// ---- The exchanges ----

class ExchangeTest : public ::testing::Test, public CliFixture {};

TEST_F(ExchangeTest, ChangeAddressSendsTheCommandOnlyToFirmwareThatTakesIt) {
    const auto current = hid.AddDongle();
    EXPECT_EQ(Cli({"change-address"}), 0);
    EXPECT_EQ(CountWrites(hid.writes(current), BuildChangePairAddrRequest()), 1);

    // A second fixture gives the old dongle its own machine and console, which the exact
    // comparison of the error text below relies on.
    CliFixture old;
    const auto oldId = old.hid.AddDongle(OldFirmware());
    EXPECT_EQ(old.Cli({"change-address"}), ToInt(ExitCode::Unsupported));
    EXPECT_EQ(CountWrites(old.hid.writes(oldId), BuildChangePairAddrRequest()), 0);
    EXPECT_EQ(old.console.err, "lunaferctl: " + std::string(texts::OLDER_VERSIONS_NOT_SUPPORTED) + "\n");
}

// Refusal has to come from the identification alone: not one status request may reach firmware
// that does not answer it.
TEST_F(ExchangeTest, StatusAndWatchRefuseFirmwareWithoutStatusReplies) {
    const auto id = hid.AddDongle(OldFirmware());
    EXPECT_EQ(Cli({"status"}), ToInt(ExitCode::Unsupported));
    EXPECT_EQ(Cli({"watch"}), ToInt(ExitCode::Unsupported));
    EXPECT_EQ(CountWrites(hid.writes(id), BuildPairingStatusRequest()), 0);
}

// The commands share one console, so the message check after the loop shows that at least one of
// them printed it, not that each did.
TEST_F(ExchangeTest, SilentDongleTimesOutForEachCommand) {
    hid.faults(hid.AddDongle()).silent = true;
    for (const std::string_view command : {"info", "status", "pair", "change-address"}) {
        EXPECT_EQ(Cli({command}), ToInt(ExitCode::TimedOut)) << command;
    }
    EXPECT_NE(console.err.find("did not answer the identification request"), std::string::npos);
}

TEST_F(ExchangeTest, InfoGivesUpAfterASecondWhateverOtherReportsCome) {
    const auto id = hid.AddDongle();
    hid.faults(id).silent = true;
    // A stray report every 190 ms arrives before a 200 ms read runs out. A limit on single reads
    // would therefore never be reached, and the total time budget has to end the wait.
    hid.faults(id).strayReportPeriodMs = 190;
    EXPECT_EQ(Cli({"info"}), ToInt(ExitCode::TimedOut));
    // This is the virtual system's time, which passes in device reads, not the fake clock that
    // counts the command's sleeps.
    EXPECT_LE(hid.nowMs(), ReplyWaitBudget{}.timeMs);
    EXPECT_NE(console.err.find("within about a second"), std::string::npos);
}

TEST_F(ExchangeTest, StatusPassesOverRepliesOfOtherCommandsAndPollsAgain) {
    // A reply of the other command comes before each of the first three replies.
    hid.faults(hid.AddDongle()).strayRepliesBefore = 3;
    EXPECT_EQ(Cli({"status"}), 0);
    // One sleep means one pause between polls: the first poll brought no usable reply and the
    // second did.
    EXPECT_EQ(clock.sleeps, 1);
    EXPECT_NE(console.out.find("Dongle    Pairing  Successful !  successful"), std::string::npos) << console.out;
}

TEST_F(ExchangeTest, StatusGivesUpAfterFivePollsWithoutAReply) {
    // Replies come 190 ms late: an identification read waits 200 ms, five status reads 150 in all.
    const auto id = hid.AddDongle();
    // 190 ms is short enough for identification to succeed, yet even the first status reply is
    // still on its way when the fifth read ends at 150 ms.
    hid.faults(id).replyDelayMs = 190;
    EXPECT_EQ(Cli({"status"}), ToInt(ExitCode::TimedOut));
    EXPECT_EQ(CountWrites(hid.writes(id), BuildPairingStatusRequest()), 5);
    EXPECT_NE(console.err.find("did not report its pairing status"), std::string::npos);
}

// ---- pair ----

class PairTest : public ::testing::Test, public CliFixture {
protected:
    // pollsPerStage sets how many status polls a pairing stage lasts. The default of 2 lets
    // pairing finish quickly; tests that need it to stay unfinished pass 1 << 30.
    sim::VirtualHidSystem::InterfaceId AddDongle(sim::PairingOutcome outcome, int pollsPerStage = 2) {
        FirmwareConfig config;
        config.pairingOutcome = outcome;
        config.pollsPerStage = pollsPerStage;
        return hid.AddDongle(config);
    }
};

TEST_F(PairTest, SuccessSendsEnterPairingOnceThenFollowsTheStatus) {
    const auto id = AddDongle(sim::PairingOutcome::Success);
    EXPECT_EQ(Cli({"pair"}), 0);
    EXPECT_EQ(CountWrites(hid.writes(id), BuildEnterPairingRequest()), 1);
    // With two polls for each of the pairing codes 1 and 2, the success cannot show before the
    // fifth poll. Enter-pairing is counted exactly, since a repeat would start pairing anew.
    EXPECT_GE(CountWrites(hid.writes(id), BuildPairingStatusRequest()), 5);
    EXPECT_NE(console.out.find("Pairing successful."), std::string::npos);
    EXPECT_EQ(clock.now % 400, 0);  // paced by the poll period
}

TEST_F(PairTest, FailureEndsWithItsOwnCode) {
    AddDongle(sim::PairingOutcome::Failure);
    EXPECT_EQ(Cli({"pair"}), ToInt(ExitCode::PairingFailed));
    EXPECT_NE(console.out.find("Pairing  Faild !"), std::string::npos);
}

TEST_F(PairTest, TimeOutEndsAtTheDeadlineOnTheCommandsClock) {
    AddDongle(sim::PairingOutcome::Success, 1 << 30);
    EXPECT_EQ(Cli({"pair", "--timeout", "7"}), ToInt(ExitCode::TimedOut));
    // 7000 is not a multiple of the 400 ms poll period: after 17 full periods (6800 ms) the last
    // sleep has to be cut to 200 ms to end on the deadline.
    EXPECT_EQ(clock.now, 7000);
    EXPECT_NE(console.err.find("did not end within 7 s"), std::string::npos);
}

// A dongle that takes enter-pairing without acting on it.
class IgnoringHidSystem final : public ForwardingHidSystem {
public:
    // Keeps only a reference through its base, so the inner system must outlive it.
    explicit IgnoringHidSystem(HidSystem& inner) : ForwardingHidSystem(inner) {}
    OpenResult Open(const std::string& path) override {
        OpenResult opened = ForwardingHidSystem::Open(path);
        // A failed open has no device to wrap and is passed on with its error unchanged. Otherwise
        // the wrapper takes ownership of the opened device.
        if (opened.device) {
            opened.device = std::make_unique<Device>(std::move(opened.device));
        }
        return opened;
    }

private:
    struct Device final : ForwardingHidDevice {
        using ForwardingHidDevice::ForwardingHidDevice;
        bool Write(const HidReport& report, int timeoutMs) override {
            // For enter-pairing the left side is true, so the write is reported as done and never
            // forwarded; other reports go through to the real virtual device.
            return report == BuildEnterPairingRequest() || ForwardingHidDevice::Write(report, timeoutMs);
        }
    };
};

// The first status reply already reads as a success. If pair accepted it without first seeing a
// pairing state, it would return 0 here instead of running into the 3 s limit.
TEST_F(PairTest, AnEarlierSuccessDoesNotCountUntilPairingWasSeen) {
    hid.AddDongle();  // shipped paired: every status reply says "Pairing  Successful !"
    IgnoringHidSystem ignoring(hid);
    EXPECT_EQ(Cli({"pair", "--timeout", "3"}, &ignoring), ToInt(ExitCode::TimedOut));
}

TEST_F(PairTest, InterruptionEndsWithCode130) {
    AddDongle(sim::PairingOutcome::Success, 1 << 30);
    // The hook runs before Sleep returns, so the third sleep itself already returns false.
    clock.onSleep = [this](int sleeps) { clock.interrupted = sleeps >= 3; };
    EXPECT_EQ(Cli({"pair"}), ToInt(ExitCode::Interrupted));
    EXPECT_NE(console.err.find("Interrupted"), std::string::npos);
}

TEST_F(PairTest, CountsDownInPlaceOnATerminal) {
    AddDongle(sim::PairingOutcome::Success);
    // The terminal flag selects the countdown, where a leading carriage return rewrites one line.
    // Both 10 and 9 are looked for, to show that the number moves.
    console.terminal = true;
    EXPECT_EQ(Cli({"pair", "--timeout", "10"}), 0);
    EXPECT_NE(console.out.find("\r10 s left  dongle: Pairing..."), std::string::npos) << console.out;
    EXPECT_NE(console.out.find("\r9 s left"), std::string::npos);
    EXPECT_EQ(console.out.find("dongle: Pairing... [pairing]"), std::string::npos);  // no plain lines
}

TEST_F(PairTest, UnplugMidPairingIsADeviceError) {
    // The endless stage guarantees that pairing is still going on when the dongle disappears after
    // the second sleep.
    const auto id = AddDongle(sim::PairingOutcome::Success, 1 << 30);
    clock.onSleep = [this, id](int sleeps) {
        if (sleeps == 2) {
            hid.Unplug(id);
        }
    };
    EXPECT_EQ(Cli({"pair"}), ToInt(ExitCode::DeviceError));
    EXPECT_NE(console.err.find("was pulled out"), std::string::npos);
}

// ---- watch ----

class WatchTest : public ::testing::Test, public CliFixture {};

TEST_F(WatchTest, PrintsALineOnlyWhenSomethingChangesUntilInterrupted) {
    FirmwareConfig config;
    config.pollsPerStage = 2;
    const auto id = hid.AddDongle(config);
    clock.onSleep = [this, id](int sleeps) {
        if (sleeps == 3) {
            // Hands the request straight to the virtual firmware, as if pairing were started from
            // elsewhere while watch only polls. It happens after the third sleep, at 3 * 400 =
            // 1200 ms, the elapsed_ms expected of the second line.
            hid.dongle(id).HandleOutputReport(BuildEnterPairingRequest());
        }
        // Watch does not stop by itself; twelve sleeps leave room for the whole pairing. Being
        // interrupted is its normal end, so the code is 0 and not the 130 of pair.
        clock.interrupted = sleeps >= 12;
    };
    EXPECT_EQ(Cli({"watch", "--json"}), 0);
    // Paired, pairing (codes 1 and 2 look the same), paired again with new addresses.
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u) << console.out;
    EXPECT_NE(lines[0].find(R"("state":"Pairing  Successful !")"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("dongle":{"state":"Pairing...","class":1)"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("class_name":"successful")"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("elapsed_ms":1200)"), std::string::npos) << lines[1];
}

TEST_F(WatchTest, UnplugEndsWithAClearErrorAndItsCode) {
    const auto id = hid.AddDongle();
    clock.onSleep = [this, id](int sleeps) {
        if (sleeps == 4) {
            hid.Unplug(id);
        }
    };
    EXPECT_EQ(Cli({"watch"}), ToInt(ExitCode::DeviceError));
    EXPECT_NE(console.err.find("was pulled out. Plug it in again"), std::string::npos);
    // No sleep follows the unplug, so the loss ends the command at the next poll without waiting
    // or retrying.
    EXPECT_EQ(clock.sleeps, 4);
}

TEST_F(WatchTest, InterruptBeforeTheFirstReplyIsACleanEnd) {
    hid.AddDongle();
    // Set before the command starts, so watch ends without having printed a state, still with code
    // 0.
    clock.interrupted = true;
    EXPECT_EQ(Cli({"watch"}), 0);
}

// ---- list ----

class ListTest : public ::testing::Test, public CliFixture {};

TEST_F(ListTest, ShowsEveryDongleInterfaceWithWhetherItOpens) {
    hid.AddForeignInterface(VirtualInterfacePath("vid_046d&pid_c077", 1));
    hid.AddDongle({}, WantedHidrawPath(1));
    hid.SetOpenError(hid.AddDongle({}, WantedHidrawPath(2)), OpenError::PermissionDenied);
    hid.SetOpenError(hid.AddDongle({}, WantedHidrawPath(3)), OpenError::Busy);
    hid.faults(hid.AddDongle({}, WantedHidrawPath(4))).silent = true;
    EXPECT_EQ(Cli({"list"}), 0);
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 5u) << console.out;
    EXPECT_NE(lines[1].find("ok                 Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8 | SN 4C-55"),
              std::string::npos);
    EXPECT_NE(lines[2].find("permission denied"), std::string::npos);
    EXPECT_NE(lines[3].find("busy"), std::string::npos);
    EXPECT_NE(lines[4].find("ok                 (no reply)"), std::string::npos);
    EXPECT_NE(console.err.find("'" + WantedHidrawPath(2) + "': permission denied"), std::string::npos) << console.err;
}

// One usable dongle is enough for code 0, as in the test above; with none, the reason decides the
// code.
TEST_F(ListTest, WithNoUsableDongleEndsWithTheCodeOfTheReason) {
    hid.SetOpenError(hid.AddDongle(), OpenError::PermissionDenied);
    EXPECT_EQ(Cli({"list"}), ToInt(ExitCode::Permission));
    EXPECT_NE(console.out.find("permission denied"), std::string::npos);
}

// ---- Device texts reach the output escaped ----

TEST(DeviceTextOutputTest, ControlAndHighBytesFromTheDongleAreEscaped) {
    CliFixture fixture;
    FirmwareConfig config;
    config.infoText2 = "SN\x1b]0;pwned\x07\xe9";
    fixture.hid.AddDongle(config);
    EXPECT_EQ(fixture.Cli({"info"}), 0);
    EXPECT_NE(fixture.console.out.find("SN\\x1B]0;pwned\\x07\xc3\xa9\n"), std::string::npos) << fixture.console.out;
    EXPECT_EQ(fixture.console.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(fixture.Cli({"info", "--json"}), 0);
    EXPECT_NE(fixture.console.out.find(R"("info2":"SN\u001b]0;pwned\u0007\u00e9")"), std::string::npos);
}

// A dongle's text that would reorder or hide the rest of the line: a right-to-left override, an
// isolate, the zero-width and line-separator characters, each escaped on the terminal as the
// controls are; --json stays ASCII.
TEST(DeviceTextOutputTest, BidiZeroWidthAndLineSeparatorsFromTheDongleAreEscaped) {
    CliFixture fixture;
    FirmwareConfig config;
    config.infoText2 =
        "SN \xE2\x80\xAE"
        "55-C4\xE2\x81\xA7\xE2\x80\x8B\xE2\x80\xA8\xEF\xBB\xBF\xE2\x80\x8F";
    fixture.hid.AddDongle(config);
    const std::string shown = "SN \\u202E55-C4\\u2067\\u200B\\u2028\\uFEFF\\u200F";
    for (const std::string_view command : {"info", "list"}) {
        EXPECT_EQ(fixture.Cli({command}), 0) << command;
        EXPECT_NE(fixture.console.out.find(shown), std::string::npos) << command << ": " << fixture.console.out;
        EXPECT_EQ(fixture.console.out.find("\xE2\x80"), std::string::npos) << command;
        EXPECT_EQ(fixture.console.out.find("\xE2\x81"), std::string::npos) << command;
        EXPECT_EQ(fixture.console.out.find("\xEF\xBB"), std::string::npos) << command;
        EXPECT_EQ(fixture.Cli({command, "--json"}), 0) << command;
        EXPECT_NE(fixture.console.out.find(R"(SN \u202e55-C4\u2067\u200b\u2028\ufeff\u200f")"), std::string::npos)
            << command << ": " << fixture.console.out;
        for (const char c : fixture.console.out) {
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << command;
        }
    }
}

}  // namespace
}  // namespace lunafer::cli
