#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hid/hid_system.h"
#include "hid/logging_hid_system.h"
#include "hid/record/record_replay.h"
#include "hid/record/recording_output.h"
#include "hid/record/replay_session.h"
#include "stack/stack_options.h"

// The one composition of a program's HID side, for every front end: from a plan (the options) and
// a host (what only the platform has), the HID system the program talks to, in one order:
//
//   source (the machine's, the virtual dongle's, or a replay)
//     -> logging (lunafer.hid's debug lines, in every program and every mode)
//     -> the station's lock (several dongles on threads)
//     -> recording (with --record)
//
// A station gets a system per dongle's turn over the same stack. What goes wrong is a value: a
// stack that cannot be built says why, a replay that departs stops answering and says where once
// the program is done, a recording that cannot be written warns (lunafer.record) and says so again
// at the end. Nothing here ends the process.
namespace lunafer::stack {

enum class Source { Machine, Virtual, Replay };

// What the program asked for.
struct Plan {
    std::string program;  // the recording's header names it: "lunaferctl", "lunafer"
    Source source = Source::Machine;
    // --record: the file (made anew), or, in its place, an output of the program's own (the page
    // keeps its session in memory) and how messages name it.
    std::optional<std::filesystem::path> recordFile;
    std::unique_ptr<record::RecordingOutput> recordOutput;
    std::string recordName;
    // --replay: the file, how messages name it (escaped, as the user gave it), the speed.
    std::filesystem::path replayFile;
    std::string shownReplayFile;
    double replaySpeed = DEFAULT_REPLAY_SPEED;
    // One dongle, or a station's several: the kind of recording made and replayed.
    record::ReplaySession::Kind dongles = record::ReplaySession::Kind::OneDongle;
    // A window: a replay's window events go to its loop (Host::PostWindowEvent), a departure among
    // them, and no wait of the replay holds its thread longer than a poll period.
    bool window = false;
};

// What a front end gives the stack: the parts only its platform has.
class Host {
public:
    virtual ~Host() = default;
    // The machine's HID interfaces as this build reaches them; null when it has no device access.
    virtual std::unique_ptr<HidSystem> MakeMachineHid() = 0;
    // The virtual dongle (or lunaferctl's virtual machine).
    virtual std::unique_ptr<HidSystem> MakeVirtualHid() = 0;
    // A window's replayed event (a device change, a click, the departure), to be delivered from
    // its event loop, `delayUs` from now at the replay's pace; called from inside a HID call.
    virtual void PostWindowEvent(const record::WindowEvent& event, std::int64_t delayUs) = 0;
    // How a replay waits a call's recorded time on the real clock (Ctrl+C may end it early).
    virtual void SleepUs(std::int64_t us);
};

// The layers of a built stack, from the source up: what the table test checks.
enum class Layer { Machine, Virtual, Replay, Logging, Lock, Recording };

// The text a program without device access says.
inline constexpr std::string_view NO_DEVICE_ACCESS_TEXT =
    "No device access on this platform build: it was built without a HID adapter. Use --simulate to "
    "try the virtual dongle.";

class HidStack {
public:
    // Why a stack could not be built: the text to say, and what went wrong.
    struct Failure {
        enum class Kind { NoDeviceAccess, Recording, Replay } kind;
        std::string text;  // escaped already, for a terminal or a box
    };

    static std::variant<std::unique_ptr<HidStack>, Failure> Build(Plan plan, Host& host);
    ~HidStack();
    HidStack(const HidStack&) = delete;
    HidStack& operator=(const HidStack&) = delete;

    // The program's HID system.
    HidSystem& hid() { return *top_; }
    // The HID system of dongle `turn` (1, 2, 3...) at the station: a conversation of its own in a
    // recording or replay, else the program's.
    std::shared_ptr<HidSystem> TurnHid(std::uint32_t turn);
    const std::vector<Layer>& layers() const { return layers_; }

    // The replay, for a program that paces itself by it; null unless the source is a replay.
    record::ReplaySession* replay() { return replay_.get(); }
    double replaySpeed() const { return replay_ ? replay_->speed() : 1.0; }
    // How messages name the replay's file.
    const std::string& shownReplayFile() const { return plan_.shownReplayFile; }
    // The recording's writer, for the station's own lines; null without --record.
    record::RecordingWriter* recorder() { return recording_ ? &recording_->writer() : nullptr; }
    // The lock around the HID system of a station, which the virtual arrivals take too.
    std::mutex& lock() { return lock_; }

    // What the window receives, recorded where it receives it (nothing without --record).
    void Clicked(int controlId);
    void DeviceChanged(DeviceChange change);

    // True once a replay went another way than the recording (the program's exit code is 2).
    bool departed() const;
    // Once the program is done: says the recording's notice (a warning), and gives the departure
    // for the program to say, if the replay departed. A station's replay that ended by itself
    // (not `stoppedByUser`) departs too where lines of its recording were never played.
    std::optional<std::string> End(bool stoppedByUser = false);

private:
    explicit HidStack(Plan plan);

    Plan plan_;
    std::unique_ptr<record::ReplaySession> replay_;  // outlives the HID systems over it
    std::unique_ptr<HidSystem> source_;
    std::unique_ptr<LoggingHidSystem> logging_;
    std::unique_ptr<HidSystem> locked_;
    std::unique_ptr<record::Recording> recording_;
    HidSystem* top_ = nullptr;
    std::mutex lock_;
    std::vector<Layer> layers_;
    std::optional<record::ReadError> leftUnplayed_;
};

}  // namespace lunafer::stack
