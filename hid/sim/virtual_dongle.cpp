#include "hid/sim/virtual_dongle.h"

#include <algorithm>
#include <utility>

#include "protocol/info_reply.h"
#include "protocol/requests.h"

namespace lunafer::sim {
namespace {

constexpr std::uint8_t STATE_PAIRING_FIRST = 1;
constexpr std::uint8_t STATE_PAIRING_SECOND = 2;
constexpr std::uint8_t STATE_PAIRED = 3;
constexpr std::uint8_t STATE_FAILED = 10;

HidReport MakeReply(std::uint8_t command) {
    HidReport reply{};
    reply[0] = HID_REPORT_ID;
    reply[1] = command;
    return reply;
}

// Addresses go out lowest position first, the reverse of printing order.
void PutAddress(HidReport& reply, std::size_t lowest, const PairAddress& address) {
    for (std::size_t i = 0; i < address.size(); ++i) {
        // The index runs backwards: with lowest at 10 and a size of 4, address[0] lands at 13 and
        // address[3] at 10.
        reply[lowest + address.size() - 1 - i] = address[i];
    }
}

}  // namespace

HidReport MakeInfoReply(std::string_view text) {
    HidReport reply = MakeReply(CMD_GET_INFO);
    // Longer text is cut, and shorter text leaves the zeros of MakeReply behind it.
    const std::size_t length = std::min(text.size(), INFO_TEXT_MAX);
    for (std::size_t i = 0; i < length; ++i) {
        reply[INFO_TEXT_FIRST + i] = static_cast<std::uint8_t>(text[i]);
    }
    return reply;
}

HidReport MakeStatusReply(const PairingStatus& status) {
    using namespace status_layout;
    HidReport reply = MakeReply(CMD_PAIRING_STATUS);
    reply[DONGLE_QUALIFIER] = status.dongleQualifier;
    reply[KEYBOARD_STATE] = status.keyboardState;
    PutAddress(reply, KEYBOARD_PAR2, status.keyboardPar2);
    PutAddress(reply, KEYBOARD_PAR1, status.keyboardPar1);
    reply[DONGLE_STATE] = status.dongleState;
    PutAddress(reply, DONGLE_PAR2, status.donglePar2);
    PutAddress(reply, DONGLE_PAR1, status.donglePar1);
    return reply;
}

// random_ must stay declared after config_, since it starts from the stored seed and members are
// initialised in order of declaration.
VirtualDongle::VirtualDongle(FirmwareConfig config) : config_(std::move(config)), random_(config_.seed) {
    BecomePaired();  // shipped already paired with its keyboard
}

void VirtualDongle::BecomePaired() {
    status_.donglePar1 = FreshAddress();
    status_.donglePar2 = FreshAddress();
    status_.keyboardPar1 = FreshAddress();
    status_.keyboardPar2 = FreshAddress();
    status_.dongleState = STATE_PAIRED;
    status_.keyboardState = STATE_PAIRED;
    status_.dongleQualifier = 1;
}

bool VirtualDongle::AnswersStatusQuery() const {
    return ParseCapabilityFlags(MakeInfoReply(config_.infoText1)).statusPolling;
}

bool VirtualDongle::TakesAddressChange() const {
    return ParseCapabilityFlags(MakeInfoReply(config_.infoText1)).addressChange;
}

void VirtualDongle::HandleOutputReport(const HidReport& report) {
    // Recorded before the report is recognised, so ignored reports count too.
    ++writesSeen_;
    lastOutput_ = report;
    // The firmware acts only on the exact requests; anything else is dropped unanswered.
    if (report == BuildGetInfoRequest()) {
        QueueReply(MakeInfoReply(config_.infoText1));
        QueueReply(MakeInfoReply(config_.infoText2));
    } else if (report == BuildPairingStatusRequest()) {
        if (AnswersStatusQuery()) {
            // The reply is queued before pairing advances, so a query sees the state it found.
            // With 3 polls per stage, queries 1 to 3 after the start report state 1, 4 to 6 report
            // state 2, and the seventh reports the outcome.
            QueueReply(MakeStatusReply(status_));
            AdvancePairing();
        }
    } else if (report == BuildEnterPairingRequest()) {
        StartPairing();
    } else if (report == BuildChangePairAddrRequest()) {
        if (TakesAddressChange()) {
            // Only the keyboard's addresses change; the states and the dongle's own addresses
            // stay, and no reply is sent.
            status_.keyboardPar1 = FreshAddress();
            status_.keyboardPar2 = FreshAddress();
        }
    }
}

void VirtualDongle::QueueReply(const HidReport& reply) {
    if (replies_.size() >= REPLY_QUEUE_CAPACITY) {
        replies_.pop_front();
    }
    replies_.push_back(QueuedReply{reply, static_cast<int>(HID_REPORT_SIZE)});
}

// A request in the middle of pairing starts again from the first stage. The old addresses stay in
// the status until pairing succeeds.
void VirtualDongle::StartPairing() {
    pairingStage_ = 1;
    pollsInStage_ = 0;
    status_.dongleState = STATE_PAIRING_FIRST;
    status_.keyboardState = STATE_PAIRING_FIRST;
    status_.dongleQualifier = 0;
    SettleStage();
}

void VirtualDongle::AdvancePairing() {
    if (pairingStage_ == 0) {
        return;
    }
    ++pollsInStage_;
    SettleStage();
}

// Moves on from every stage whose polls are used up; with no polls per stage the outcome is immediate.
void VirtualDongle::SettleStage() {
    // The count restarts at each stage, so 0 polls per stage runs through both within this one
    // call. The loop ends once the stage is 0.
    while (pairingStage_ != 0 && pollsInStage_ >= config_.pollsPerStage) {
        pollsInStage_ = 0;
        if (pairingStage_ == 1) {
            pairingStage_ = 2;
            status_.dongleState = STATE_PAIRING_SECOND;
            status_.keyboardState = STATE_PAIRING_SECOND;
            continue;
        }
        pairingStage_ = 0;
        // A failure keeps the old addresses and the qualifier 0 set at the start; only
        // BecomePaired replaces them.
        if (config_.pairingOutcome == PairingOutcome::Failure) {
            status_.dongleState = STATE_FAILED;
            status_.keyboardState = STATE_FAILED;
            continue;
        }
        BecomePaired();
    }
}

// Each byte advances the shared state, so the order of calls in BecomePaired decides which address
// gets which bytes.
PairAddress VirtualDongle::FreshAddress() {
    PairAddress address{};
    for (std::uint8_t& byte : address) {
        // Linear congruential step; the high byte is the best mixed.
        random_ = random_ * 1664525U + 1013904223U;
        byte = static_cast<std::uint8_t>(random_ >> 24);
    }
    return address;
}

}  // namespace lunafer::sim
