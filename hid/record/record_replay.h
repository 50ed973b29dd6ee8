#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hid/hid_system.h"
#include "hid/record/recording_event.h"
#include "hid/record/recording_hid.h"
#include "hid/record/recording_writer.h"
#include "hid/record/replay_session.h"

// Recording a session and playing one back, as the program's HID stack (stack/) does it: starting
// a recording, loading a replay, and what a program says when either goes wrong.
namespace lunafer::record {

// The header of a recording that `program` of this build makes on this platform: format 1, or 2
// for several dongles (the station's).
Header ProgramHeader(std::string_view program, ReplaySession::Kind kind = ReplaySession::Kind::OneDongle);

// A recording under way: its file's writer, and `hid` seen through the recording, which keeps
// the dongle's interface (the path rule with the wanted ids) and leaves every other one out.
class Recording {
public:
    // Creates (or replaces) the file and writes its header; the error names the file and says why.
    static std::variant<std::unique_ptr<Recording>, std::string> Start(const std::filesystem::path& file,
                                                                       const Header& header, HidSystem& hid);
    // The same into another output (the page's, in memory); `name` is how its messages name it.
    static std::variant<std::unique_ptr<Recording>, std::string> Start(std::unique_ptr<RecordingOutput> output,
                                                                       std::string name, const Header& header,
                                                                       HidSystem& hid);

    // The program's own calls, recorded.
    HidSystem& hid() { return hid_; }
    // One dongle's turn at the station, recorded as a conversation of its own.
    std::shared_ptr<HidSystem> TurnHid(std::uint32_t turn);
    RecordingWriter& writer() { return *writer_; }

    // What the window receives, recorded where it receives it.
    void Clicked(int controlId) { writer_->Append(ButtonClick{controlId}); }
    void DeviceChanged(DeviceChange change) { writer_->Append(DeviceEvent{change}); }

    // A line that could not be written is a warning (lunafer.record) when it happens; this says it
    // again at the end.
    std::optional<std::string> ExitNotice() const { return writer_->ExitNotice(); }

private:
    Recording(std::unique_ptr<RecordingWriter> writer, HidSystem& inner);

    std::unique_ptr<RecordingWriter> writer_;
    HidSystem& inner_;
    RecordingHidSystem hid_;
};

// Checks the whole file, then opens it for the replay at `speed`. The error is what the program
// says: CannotReplayText.
std::variant<std::unique_ptr<ReplaySession>, std::string> LoadReplay(
    const std::filesystem::path& file, std::string_view shownFile, double speed,
    ReplaySession::Kind kind = ReplaySession::Kind::OneDongle);

// Said once the program has talked past the recording's last line.
inline constexpr std::string_view REPLAY_ENDED_TEXT =
    "Replay: the recording has been played to its end; the dongle now counts as unplugged.";

// "Cannot replay FILE, line N: why." with the file as the user named it, shown escaped.
std::string CannotReplayText(std::string_view shownFile, const ReadError& error);
// "The program departs from the recording FILE at line N: ..."; `who` went another way than the
// recording: "program", "command" or "station". At a cut: "The replay of FILE stops at line N,
// where the recording was cut: ...".
std::string DepartureText(std::string_view who, std::string_view shownFile, const ReadError& departure);

}  // namespace lunafer::record
