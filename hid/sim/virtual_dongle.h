#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "protocol/hid_report.h"
#include "protocol/pairing_status.h"

namespace lunafer::sim {

// How enter-pairing ends.
enum class PairingOutcome { Success, Failure };

// First identification texts: the current firmware polls status and changes addresses, the old
// one does neither.
inline constexpr std::string_view CURRENT_FIRMWARE_INFO_TEXT1 = "Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8";
inline constexpr std::string_view OLD_FIRMWARE_INFO_TEXT1 = "Lunafer Dongle,USB,2.4G,HID,20230612,FW1.1.0.7";

// Replies the dongle holds before it drops the oldest, like a kernel report queue.
inline constexpr std::size_t REPLY_QUEUE_CAPACITY = 32;

struct FirmwareConfig {
    // The two identification texts (at most 50 bytes each). The first one's fields decide, by the
    // same rule the tool applies, whether this firmware answers the status query and takes the
    // change-address command.
    std::string infoText1{CURRENT_FIRMWARE_INFO_TEXT1};
    std::string infoText2 = "SN 4C-55-4E-41-46";
    PairingOutcome pairingOutcome = PairingOutcome::Success;
    int pollsPerStage = 3;   // status queries spent in each of the states 1 and 2
    std::uint32_t seed = 1;  // for the addresses
};

// The input reports the firmware sends: an information reply carrying `text` (cut to 50 bytes)
// and a pairing-status reply carrying `status`.
HidReport MakeInfoReply(std::string_view text);
HidReport MakeStatusReply(const PairingStatus& status);

// Firmware model of the dongle: takes output reports, queues input reports. Knows nothing of
// paths, plugging or I/O timing (VirtualHidSystem adds those).
class VirtualDongle {
public:
    explicit VirtualDongle(FirmwareConfig config = {});

    // Takes one output report as the dongle would. Unknown commands are ignored.
    void HandleOutputReport(const HidReport& report);

    // Replies not yet read, oldest first; bounded like a kernel report queue (oldest dropped).
    struct QueuedReply {
        HidReport bytes{};
        int length = 64;  // bytes that a read delivers
    };
    std::deque<QueuedReply>& replies() { return replies_; }

    const FirmwareConfig& config() const { return config_; }
    bool AnswersStatusQuery() const;
    bool TakesAddressChange() const;

    // Current firmware state, as the next status reply will carry it.
    const PairingStatus& status() const { return status_; }
    void SetStatus(const PairingStatus& status) { status_ = status; }

    int writesSeen() const { return writesSeen_; }
    const HidReport& lastOutputReport() const { return lastOutput_; }

private:
    void QueueReply(const HidReport& reply);
    void StartPairing();
    void AdvancePairing();
    void SettleStage();
    PairAddress FreshAddress();
    void BecomePaired();  // fresh addresses, both sides paired

    FirmwareConfig config_;
    PairingStatus status_{};
    std::deque<QueuedReply> replies_;
    int pairingStage_ = 0;  // 0 idle, 1 and 2 pairing, counted in status queries
    int pollsInStage_ = 0;
    std::uint32_t random_ = 1;
    int writesSeen_ = 0;
    HidReport lastOutput_{};
};

}  // namespace lunafer::sim
