#include "hid/sim/virtual_dongle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/info_reply.h"
#include "protocol/requests.h"

namespace lunafer::sim {
namespace {

constexpr int FULL = static_cast<int>(HID_REPORT_SIZE);

FirmwareConfig Firmware(PairingOutcome outcome, int pollsPerStage, std::string infoText1 = FirmwareConfig{}.infoText1) {
    FirmwareConfig config;
    config.infoText1 = std::move(infoText1);
    config.pairingOutcome = outcome;
    config.pollsPerStage = pollsPerStage;
    return config;
}

std::vector<HidReport> TakeReplies(VirtualDongle& dongle) {
    std::vector<HidReport> out;
    for (const auto& reply : dongle.replies()) {
        EXPECT_EQ(reply.length, FULL);
        out.push_back(reply.bytes);
    }
    dongle.replies().clear();
    return out;
}

// Sends one status query and parses its reply the way the tool does.
PairingStatus Poll(VirtualDongle& dongle) {
    dongle.HandleOutputReport(BuildPairingStatusRequest());
    const std::vector<HidReport> replies = TakeReplies(dongle);
    EXPECT_EQ(replies.size(), 1U);
    const auto parsed = replies.empty() ? std::nullopt : ParsePairingStatus(replies.front(), FULL);
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(PairingStatus{});
}

TEST(VirtualDongleFirmware, CapabilitiesFollowTheFirstInfoTextByTheToolsRule) {
    struct Case {
        std::string text;
        CapabilityFlags expected;
    };
    const Case cases[] = {
        {std::string(CURRENT_FIRMWARE_INFO_TEXT1), {true, true}},
        {std::string(OLD_FIRMWARE_INFO_TEXT1), {false, false}},
        {"Lunafer Dongle,USB,2.4G,HID,20240301,FW1.2.0.8", {true, false}},
        {"Lunafer Dongle,USB,2.4G,HID,20240301,FW1.1.1.0", {false, true}},
    };
    EXPECT_EQ(FirmwareConfig{}.infoText1, CURRENT_FIRMWARE_INFO_TEXT1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCapabilityFlags(MakeInfoReply(c.text)), c.expected);
        const VirtualDongle dongle(Firmware(PairingOutcome::Success, 3, c.text));
        EXPECT_EQ(dongle.AnswersStatusQuery(), c.expected.statusPolling);
        EXPECT_EQ(dongle.TakesAddressChange(), c.expected.addressChange);
    }
}

TEST(VirtualDongleFirmware, InfoQueryQueuesBothTextsInOrder) {
    struct Case {
        std::string text1;
        std::string text2;
        std::string shown1;
    };
    const std::string fifty(50, 'x');
    const Case cases[] = {
        {"short", "", "short"},
        {fifty, "second", fifty},
        {fifty + "TAIL", "second", fifty},  // cut to the 50 text positions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text1);
        FirmwareConfig config;
        config.infoText1 = c.text1;
        config.infoText2 = c.text2;
        VirtualDongle dongle(config);
        dongle.HandleOutputReport(BuildGetInfoRequest());
        const std::vector<HidReport> replies = TakeReplies(dongle);
        ASSERT_EQ(replies.size(), 2U);
        EXPECT_EQ(ExtractInfoText(replies[0]), c.shown1);
        EXPECT_EQ(ExtractInfoText(replies[1]), c.text2);
        for (const HidReport& reply : replies) {
            EXPECT_EQ(reply[0], HID_REPORT_ID);
            EXPECT_EQ(reply[1], CMD_GET_INFO);
            for (std::size_t at = INFO_TEXT_FIRST + INFO_TEXT_MAX; at < HID_REPORT_SIZE; ++at) {
                EXPECT_EQ(reply[at], 0) << "position " << at;
            }
        }
    }
}

TEST(VirtualDongleFirmware, StatusReplyRoundTripsThroughTheToolsParser) {
    PairingStatus status;
    status.donglePar1 = {0x11, 0x12, 0x13, 0x14, 0x15};
    status.donglePar2 = {0x21, 0x22, 0x23, 0x24, 0x25};
    status.dongleState = 2;
    status.keyboardPar1 = {0x31, 0x32, 0x33, 0x34, 0x35};
    status.keyboardPar2 = {0x41, 0x42, 0x43, 0x44, 0x45};
    status.keyboardState = 10;
    status.dongleQualifier = 7;
    const HidReport reply = MakeStatusReply(status);
    EXPECT_EQ(reply[0], HID_REPORT_ID);
    EXPECT_EQ(ParsePairingStatus(reply, FULL), status);
    // Lowest position holds the last printed byte.
    EXPECT_EQ(reply[status_layout::DONGLE_PAR1], 0x15);
    EXPECT_EQ(reply[HID_REPORT_SIZE - 1], 0x11);
}

TEST(VirtualDongleFirmware, StartsPairedWithAddressesFromTheSeed) {
    FirmwareConfig other;
    other.seed = 2;
    const PairingStatus first = VirtualDongle().status();
    EXPECT_EQ(first.dongleState, 3);
    EXPECT_NE(first.dongleQualifier, 0);
    EXPECT_EQ(first.keyboardState, 3);
    EXPECT_NE(first.donglePar1, first.donglePar2);
    EXPECT_NE(first.donglePar1, first.keyboardPar1);
    EXPECT_EQ(VirtualDongle().status(), first);
    EXPECT_NE(VirtualDongle(other).status(), first);

    VirtualDongle dongle;
    EXPECT_EQ(Poll(dongle), first);  // an idle dongle keeps its state
    EXPECT_EQ(Poll(dongle), first);
}

TEST(VirtualDongleFirmware, EnterPairingWalksThroughTheStatesPollByPoll) {
    struct Case {
        const char* name;
        PairingOutcome outcome;
        int pollsPerStage;
        std::vector<std::uint8_t> states;  // dongle and keyboard alike, one per poll
    };
    const Case cases[] = {
        {"success", PairingOutcome::Success, 3, {1, 1, 1, 2, 2, 2, 3, 3}},
        {"failure", PairingOutcome::Failure, 2, {1, 1, 2, 2, 10, 10}},
        {"no polls per stage", PairingOutcome::Success, 0, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDongle dongle(Firmware(c.outcome, c.pollsPerStage));
        const PairingStatus before = dongle.status();
        dongle.HandleOutputReport(BuildEnterPairingRequest());
        EXPECT_TRUE(dongle.replies().empty());
        PairingStatus last;
        for (std::uint8_t expected : c.states) {
            last = Poll(dongle);
            EXPECT_EQ(last.dongleState, expected);
            EXPECT_EQ(last.keyboardState, expected);
        }
        if (c.outcome == PairingOutcome::Success) {
            EXPECT_NE(last.dongleQualifier, 0);
            EXPECT_NE(last.donglePar1, before.donglePar1);
            EXPECT_NE(last.donglePar2, before.donglePar2);
            EXPECT_NE(last.keyboardPar1, before.keyboardPar1);
            EXPECT_NE(last.keyboardPar2, before.keyboardPar2);
        } else {
            EXPECT_EQ(last.donglePar1, before.donglePar1);
            EXPECT_EQ(last.keyboardPar1, before.keyboardPar1);
        }
    }
}

TEST(VirtualDongleFirmware, EnterPairingAgainRestartsFromTheFirstState) {
    VirtualDongle dongle(Firmware(PairingOutcome::Success, 2));
    dongle.HandleOutputReport(BuildEnterPairingRequest());
    Poll(dongle);
    Poll(dongle);
    EXPECT_EQ(Poll(dongle).dongleState, 2);
    dongle.HandleOutputReport(BuildEnterPairingRequest());
    for (int expected : {1, 1, 2, 2, 3}) {
        EXPECT_EQ(Poll(dongle).dongleState, expected);
    }
}

TEST(VirtualDongleFirmware, FreshAddressesAreDeterministicPerSeed) {
    auto pairedAfterPairing = [](std::uint32_t seed) {
        FirmwareConfig config = Firmware(PairingOutcome::Success, 0);
        config.seed = seed;
        VirtualDongle dongle(config);
        dongle.HandleOutputReport(BuildEnterPairingRequest());
        return dongle.status();
    };
    EXPECT_EQ(pairedAfterPairing(5), pairedAfterPairing(5));
    EXPECT_NE(pairedAfterPairing(5), pairedAfterPairing(6));
}

TEST(VirtualDongleFirmware, ChangeAddressRenewsOnlyTheKeyboardAddresses) {
    VirtualDongle dongle;
    const PairingStatus before = dongle.status();
    dongle.HandleOutputReport(BuildChangePairAddrRequest());
    EXPECT_TRUE(dongle.replies().empty());
    const PairingStatus after = dongle.status();
    EXPECT_NE(after.keyboardPar1, before.keyboardPar1);
    EXPECT_NE(after.keyboardPar2, before.keyboardPar2);
    EXPECT_EQ(after.donglePar1, before.donglePar1);
    EXPECT_EQ(after.donglePar2, before.donglePar2);
    EXPECT_EQ(after.dongleState, before.dongleState);
    EXPECT_EQ(after.keyboardState, before.keyboardState);
}

TEST(VirtualDongleFirmware, OldFirmwareIgnoresStatusAndAddressChangeButPairs) {
    VirtualDongle dongle(Firmware(PairingOutcome::Success, 1, std::string(OLD_FIRMWARE_INFO_TEXT1)));
    const PairingStatus before = dongle.status();
    dongle.HandleOutputReport(BuildPairingStatusRequest());
    dongle.HandleOutputReport(BuildChangePairAddrRequest());
    EXPECT_TRUE(dongle.replies().empty());
    EXPECT_EQ(dongle.status(), before);

    dongle.HandleOutputReport(BuildEnterPairingRequest());
    EXPECT_EQ(dongle.status().dongleState, 1);
    dongle.HandleOutputReport(BuildGetInfoRequest());
    EXPECT_EQ(dongle.replies().size(), 2U);
}

TEST(VirtualDongleFirmware, IgnoresUnknownCommandsAndWrongParameters) {
    HidReport wrongId = BuildGetInfoRequest();
    wrongId[0] = 0x02;
    HidReport trailingByte = BuildPairingStatusRequest();
    trailingByte[63] = 0x01;
    const HidReport ignored[] = {
        MakeOutputReport(0x15),
        wrongId,
        trailingByte,
        MakeOutputReport(CMD_ENTER_PAIRING, {0x03, 0x00, 0x01}),
        MakeOutputReport(CMD_ENTER_PAIRING),
        MakeOutputReport(CMD_CHANGE_PAIR_ADDR, {0x03, 0x02, 0x64}),
        HidReport{},
    };
    for (const HidReport& report : ignored) {
        SCOPED_TRACE(testing::PrintToString(report));
        VirtualDongle dongle;
        const PairingStatus before = dongle.status();
        dongle.HandleOutputReport(report);
        EXPECT_TRUE(dongle.replies().empty());
        EXPECT_EQ(dongle.status(), before);
        EXPECT_EQ(dongle.writesSeen(), 1);
        EXPECT_EQ(dongle.lastOutputReport(), report);
    }
}

TEST(VirtualDongleFirmware, ReplyQueueDropsTheOldestWhenFull) {
    VirtualDongle dongle;
    const int queries = static_cast<int>(REPLY_QUEUE_CAPACITY) + 8;
    for (int i = 0; i < queries; ++i) {
        PairingStatus marked = dongle.status();
        marked.dongleQualifier = static_cast<std::uint8_t>(i);
        dongle.SetStatus(marked);
        dongle.HandleOutputReport(BuildPairingStatusRequest());
    }
    ASSERT_EQ(dongle.replies().size(), REPLY_QUEUE_CAPACITY);
    EXPECT_EQ(dongle.replies().front().bytes[status_layout::DONGLE_QUALIFIER], 8);
    EXPECT_EQ(dongle.replies().back().bytes[status_layout::DONGLE_QUALIFIER], queries - 1);
}

}  // namespace
}  // namespace lunafer::sim
