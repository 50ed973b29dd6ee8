#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/clock.h"
#include "cli/failure.h"
#include "hid/hid_system.h"
#include "protocol/hid_report.h"
#include "protocol/info_reply.h"
#include "protocol/pairing_status.h"
#include "text/device_text.h"

namespace lunafer::cli {

// The interfaces that the path rule takes for the dongle, in the system's order; nullopt when the
// system cannot list its interfaces.
std::optional<std::vector<std::string>> ListDongleInterfaces(HidSystem& hid);

// The one of `dongles` that `wanted` names: the very path, or else the one path whose part before
// the first '#' it is (the device node on Linux). Nothing else can be picked.
std::optional<std::string> SelectDevice(const std::vector<std::string>& dongles, const std::string& wanted);

// Why the dongle at `path` did not open. A node that may not be opened has been named in a
// warning already, where the platform knows how to get access (Linux: the udev rule).
Failure OpenFailure(const std::string& path, OpenError error);
Failure ListingFailure();
Failure NoDongleFailure();

// What the dongle says it is: its two identification texts, decoded by the program's rule.
struct DongleInfo {
    std::string text1;                 // UTF-8
    std::optional<std::string> text2;  // UTF-8; none when the second reply did not come
    CapabilityFlags flags;
};

enum class PollResult { Accepted, NoReply, Failed };
struct Poll {
    PollResult result = PollResult::NoReply;
    PairingStatus status;
};

// Polls that may pass without an accepted status reply before a command gives up on the first one.
inline constexpr int FIRST_STATUS_POLLS = 5;
// Failed polls in a row, with the dongle still listed, after which following it is given up.
inline constexpr int FAILED_POLLS_LIMIT = 5;

// One open dongle interface and the exchanges the window makes with it, by the same rules.
class DongleLink {
public:
    DongleLink(HidSystem& hid, std::unique_ptr<HidDevice> device, std::string path);

    const std::string& path() const { return path_; }

    // The identification query as the window makes it on connecting; `decode` reads its texts.
    Result<DongleInfo> QueryInfo(DeviceTextRule decode);
    // One tick of the window's poll: the status query, then one read of 30 ms.
    Poll PollStatus();
    // Polls until a status reply is accepted, pacing the polls as the window's timer does.
    Result<PairingStatus> AwaitStatus(Clock& clock);
    // Writes one command report within the write bound.
    bool Send(const HidReport& report);

    bool StillPresent();
    Failure PulledOut() const;
    Failure StoppedAnswering() const;
    // Why a command's write failed: the dongle was pulled out, or it did not take `command`.
    Failure SendFailure(std::string_view command);

private:
    HidSystem* hid_;
    std::unique_ptr<HidDevice> device_;
    std::string path_;
    HidReport inReport_{};
};

// Opens the dongle to use: the one `device` names, or the first present one that opens, as the
// window picks it.
Result<DongleLink> OpenDongle(HidSystem& hid, const std::optional<std::string>& device);

}  // namespace lunafer::cli
