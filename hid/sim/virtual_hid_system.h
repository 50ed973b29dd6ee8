#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hid/device_change.h"
#include "hid/hid_system.h"
#include "hid/sim/virtual_dongle.h"
#include "hid/sim/written_reports.h"

namespace lunafer::sim {

// Path of a virtual HID interface in the form this platform's adapter gives, e.g. hardwareIds
// "vid_046d&pid_c077" or "vid_1fc9&pid_e8d8&mi_00". On Windows an interface path whose instance
// is the serial; on Linux the node /dev/hidraw-simN (N the serial), then '#' and the ids, so that
// `lunaferctl --device /dev/hidraw-simN` picks it. Give each interface of a machine its own serial.
std::string VirtualInterfacePath(std::string_view hardwareIds, int serial);
// Path of a virtual dongle's vendor interface, in the form the path rule reads.
std::string VirtualDonglePath(int serial = 1);

// Command code of the flood's reports: one the tool never sends.
inline constexpr std::uint8_t FLOOD_REPORT_COMMAND = 0x7E;

// Faults of one interface's I/O. Counts are consumed as they apply.
struct FaultPlan {
    int failWrites = 0;         // the next N writes fail
    int stuckWrites = 0;        // the next N writes never complete (the caller's bound gives up)
    int lateWrites = 0;         // the next N writes reach the dongle after the caller's bound: failed, yet answered
    int failReads = 0;          // the next N reads fail
    bool failAllReads = false;  // every read fails (an interface that opens, then breaks)
    bool silent = false;        // the dongle sends no replies at all
    int replyDelayMs = 0;       // each reply becomes readable this long after its request
    int zeroIdReplies = 0;      // the next N replies carry report id 0x00 (the read drops it)
    int shortReplies = 0;       // the next N replies are cut to `shortReplyLength` bytes
    int shortReplyLength = 10;
    int strayRepliesBefore = 0;      // before each of the next N replies, a reply of another command
    bool floodStrayReports = false;  // every read brings a report of FLOOD_REPORT_COMMAND at once
    int strayReportPeriodMs = 0;     // a report of FLOOD_REPORT_COMMAND comes at every multiple of this time
    int unplugAtWrite = 0;           // the Nth write from now pulls the dongle out: it fails, the interface is gone
    int unplugAtRead = 0;            // the same for the Nth read
};

// A machine's HID interfaces with virtual dongles among them. Implements the HID system port, and
// its Open hands out devices that implement the HID device port, so the tool runs unchanged on it.
// Single-threaded. Time is virtual: reads advance the clock by what they wait, nothing sleeps.
// Like a kernel file handle, each open device queues only the replies that come after its open.
class VirtualHidSystem : public HidSystem {
public:
    using InterfaceId = int;

    VirtualHidSystem();
    ~VirtualHidSystem() override;
    VirtualHidSystem(const VirtualHidSystem&) = delete;
    VirtualHidSystem& operator=(const VirtualHidSystem&) = delete;

    // Adds a plugged-in dongle at the end of the listing.
    InterfaceId AddDongle(FirmwareConfig config = {}, std::string path = VirtualDonglePath());
    // Adds another HID interface (a mouse, the dongle's keyboard interface mi_00, ...); it opens,
    // but never answers.
    InterfaceId AddForeignInterface(std::string path);

    // Unplug removes the interface from the listing and breaks every device opened on it: each
    // later write or read fails. Plug puts it back at its place in the listing. Each change is
    // reported to the plug listener.
    void Unplug(InterfaceId id);
    void Plug(InterfaceId id);
    bool IsPlugged(InterfaceId id) const;
    // Called at once, also from inside a device's write or read when a fault pulls the dongle
    // out there: a host posts the event to its window rather than handling it on the spot, as the
    // system's own notifications arrive after the call that failed.
    void SetPlugListener(std::function<void(DeviceChange)> listener);

    void SetListingFails(bool fails);
    void SetOpenError(InterfaceId id, OpenError error);  // OpenError::None opens again

    VirtualDongle& dongle(InterfaceId id);  // only for ids made by AddDongle
    FaultPlan& faults(InterfaceId id);

    // The output reports that reached the interface: their count, and the last few.
    const WrittenReports& writes(InterfaceId id) const;
    int openDeviceCount() const;        // devices handed out and not yet destroyed, all interfaces
    int opensOf(InterfaceId id) const;  // successful opens
    std::int64_t nowMs() const;

    // HidSystem
    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

    struct State;

private:
    std::shared_ptr<State> state_;  // shared with the devices handed out, which may outlive us
};

// The scenario that `--simulate` runs: one new-firmware dongle among a few other interfaces.
// The dongles take serials from 1, the other interfaces from FIRST_FOREIGN_SERIAL.
inline constexpr int FIRST_FOREIGN_SERIAL = 11;
struct Scenario {
    FirmwareConfig firmware;
    bool withForeignInterfaces = true;
};
// Returns the dongle's id.
VirtualHidSystem::InterfaceId PopulateScenario(VirtualHidSystem& system, const Scenario& scenario = {});

}  // namespace lunafer::sim
