#include "cli/dongle_link.h"

#include <utility>

#include "hid/device_path.h"
#include "hid/dongle_exchange.h"
#include "hid/interface_presence.h"
#include "hid/reply_wait.h"
#include "hid/report_link.h"
#include "protocol/requests.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

std::string Quoted(const std::string& path) {
    return "'" + TerminalText(path) + "'";
}

// Which failure to report when no candidate opened: the one the user can do most about.
int Weight(OpenError error) {
    switch (error) {
        case OpenError::PermissionDenied:
            return 4;
        case OpenError::Busy:
            return 3;
        case OpenError::Other:
            return 2;
        default:
            return 1;
    }
}

}  // namespace

std::optional<std::vector<std::string>> ListDongleInterfaces(HidSystem& hid) {
    std::optional<std::vector<std::string>> paths = hid.ListInterfacePaths();
    if (!paths) {
        return std::nullopt;
    }
    std::vector<std::string> dongles;
    for (std::string& path : *paths) {
        if (MatchDevicePath(path, WANTED_VID, WANTED_PID)) {
            dongles.push_back(std::move(path));
        }
    }
    return dongles;
}

std::optional<std::string> SelectDevice(const std::vector<std::string>& dongles, const std::string& wanted) {
    for (const std::string& path : dongles) {
        if (path == wanted) {
            return path;
        }
    }
    std::optional<std::string> byNode;
    for (const std::string& path : dongles) {
        const std::size_t hash = path.find('#');
        if (hash != std::string::npos && path.compare(0, hash, wanted) == 0 && hash == wanted.size()) {
            if (byNode) {
                return std::nullopt;  // ambiguous
            }
            byNode = path;
        }
    }
    return byNode;
}

Failure OpenFailure(const std::string& path, OpenError error) {
    switch (error) {
        case OpenError::PermissionDenied:
            return {ExitCode::Permission, "Cannot open the dongle at " + Quoted(path) +
                                              ": permission denied. Ask for access to the device, then try again."};
        case OpenError::Busy:
            return {ExitCode::DeviceError, "The dongle at " + Quoted(path) +
                                               " is in use by another program. Close that program and try again."};
        case OpenError::NotFound:
            return {ExitCode::NoDongle, "The dongle at " + Quoted(path) +
                                            " went away before it could be opened. Plug it in and try again."};
        default:
            return {ExitCode::DeviceError,
                    "Could not open the dongle at " + Quoted(path) + ". Unplug it, plug it in again and try again."};
    }
}

Failure ListingFailure() {
    return {ExitCode::DeviceError,
            "Could not list the machine's HID devices. Check that the system's device manager (udev) is running, "
            "then try again."};
}

Failure NoDongleFailure() {
    return {ExitCode::NoDongle,
            "No dongle found (vendor 0x1FC9, product 0xE8D8, interface 2). Plug the receiver in and try again."};
}

DongleLink::DongleLink(HidSystem& hid, std::unique_ptr<HidDevice> device, std::string path)
    : hid_(&hid), device_(std::move(device)), path_(std::move(path)) {}

Result<DongleInfo> DongleLink::QueryInfo(DeviceTextRule decode) {
    // As the window: a failed write is no reason to skip waiting for the replies.
    const bool written = WriteOutputReport(*device_, BuildGetInfoRequest());
    HidReport first{};
    if (!AwaitReply(*device_, inReport_, first, CMD_GET_INFO, INFO_READ_TIMEOUT_MS)) {
        if (!StillPresent()) {
            return PulledOut();
        }
        if (!written) {
            return Failure{ExitCode::DeviceError, "Could not send the identification request to the dongle at " +
                                                      Quoted(path_) + ". Unplug it, plug it in again and try again."};
        }
        return Failure{ExitCode::TimedOut, "The dongle at " + Quoted(path_) +
                                               " did not answer the identification request within about a second. "
                                               "Unplug it, plug it in again and try again."};
    }
    DongleInfo info;
    info.text1 = decode(ExtractInfoText(first));
    info.flags = ParseCapabilityFlags(first);
    HidReport second{};
    if (AwaitReply(*device_, inReport_, second, CMD_GET_INFO, INFO_READ_TIMEOUT_MS)) {
        info.text2 = decode(ExtractInfoText(second));
    }
    return info;
}

Poll DongleLink::PollStatus() {
    const bool written = WriteOutputReport(*device_, BuildPairingStatusRequest());
    HidReport destination{};
    const int count = ReadInputReport(*device_, inReport_, destination, STATUS_READ_TIMEOUT_MS);
    if (const std::optional<PairingStatus> status = ParsePairingStatus(destination, count)) {
        return {PollResult::Accepted, *status};
    }
    return {(!written || count < 0) ? PollResult::Failed : PollResult::NoReply, {}};
}

Result<PairingStatus> DongleLink::AwaitStatus(Clock& clock) {
    for (int poll = 0; poll < FIRST_STATUS_POLLS; ++poll) {
        if (poll != 0 && !clock.Sleep(POLL_INTERVAL_MS)) {
            return Failure{ExitCode::Interrupted, "Interrupted."};
        }
        const Poll result = PollStatus();
        if (result.result == PollResult::Accepted) {
            return result.status;
        }
        if (result.result == PollResult::Failed && !StillPresent()) {
            return PulledOut();
        }
    }
    return Failure{ExitCode::TimedOut, "The dongle at " + Quoted(path_) +
                                           " did not report its pairing status within 2 seconds. "
                                           "Unplug it, plug it in again and try again."};
}

bool DongleLink::Send(const HidReport& report) {
    return WriteOutputReport(*device_, report);
}

bool DongleLink::StillPresent() {
    return IsInterfaceListed(*hid_, path_);
}

Failure DongleLink::PulledOut() const {
    return {ExitCode::DeviceError,
            "The dongle at " + Quoted(path_) + " was pulled out. Plug it in again and repeat the command."};
}

Failure DongleLink::StoppedAnswering() const {
    return {ExitCode::DeviceError, "The dongle at " + Quoted(path_) +
                                       " stopped answering. Unplug it, plug it in again and repeat the command."};
}

Failure DongleLink::SendFailure(std::string_view command) {
    if (!StillPresent()) {
        return PulledOut();
    }
    return {ExitCode::DeviceError, "The dongle at " + Quoted(path_) + " did not take the " + std::string(command) +
                                       " command. Unplug it, plug it in again and try again."};
}

Result<DongleLink> OpenDongle(HidSystem& hid, const std::optional<std::string>& device) {
    const std::optional<std::vector<std::string>> dongles = ListDongleInterfaces(hid);
    if (!dongles) {
        return ListingFailure();
    }
    std::vector<std::string> candidates;
    if (device) {
        std::optional<std::string> selected = SelectDevice(*dongles, *device);
        if (!selected) {
            return Failure{ExitCode::NoDongle,
                           "No dongle at " + Quoted(*device) + ". Run 'lunaferctl list' and copy a path from there."};
        }
        candidates.push_back(std::move(*selected));
    } else {
        candidates = *dongles;
    }
    if (candidates.empty()) {
        return NoDongleFailure();
    }
    std::optional<std::pair<std::string, OpenError>> worst;
    for (const std::string& path : candidates) {
        OpenResult opened = hid.Open(path);
        if (opened.device) {
            return DongleLink(hid, std::move(opened.device), path);
        }
        if (!worst || Weight(opened.error) > Weight(worst->second)) {
            worst = {path, opened.error};
        }
    }
    return OpenFailure(worst->first, worst->second);
}

}  // namespace lunafer::cli
