#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "hid/hid_system.h"
#include "hid/record/recording_source.h"
#include "hid/record/replay_cursor.h"

namespace lunafer::record {

// `us` at `speed` (above 0): its share of the real clock, without overflow however slow.
std::int64_t AtSpeed(std::int64_t us, double speed);

// A replayed wait may overrun its call's bound by this much: a read that timed out returned a
// moment after its bound.
inline constexpr std::int64_t WAIT_OVERRUN_US = 100000;

// The program went another way than the recording, at this line.
struct Departure {
    ReadError at;
};

// What the replay hands back to the program besides the answers to its calls: a device arrival
// or removal, a click, the user's interrupt, or the departure that stopped the replay.
using WindowEvent = std::variant<DeviceEvent, ButtonClick, UserInterrupt, Departure>;

// Plays a recording back to the program one call at a time, in the file's order. Each call must
// be the one the file has next (a written report byte for byte); the first call that is not stops
// the replay with a departure naming the line and both sides. Window events that come next in the
// file go to the window-event sink as soon as the call before them has been answered. A program
// that goes on talking after the last line finds the dongle unplugged.
//
// A recording of several dongles (format 2, the station's) holds one conversation per dongle's
// turn besides the program's own: a replay HID system for stream N answers from the lines marked
// @N, each conversation in its own order and on its own clock.
//
// A call that reaches a cut in the file (a C: line, or a last line without a line end) stops the
// replay as a departure does, marked `cut`: the recording holds nothing past it to answer with.
//
// A write or read takes its recorded time (scaled by the speed), but never longer than the bound
// the program gave the call, and a little more (a wait that ended by its bound overran it a
// little): a file cannot hold the program for an hour on a call it bounds to a second. The first
// such line is named in a warning.
class ReplaySession {
public:
    using Sleeper = std::function<void(std::int64_t microseconds)>;
    using WindowEventSink = std::function<void(const WindowEvent& event, std::int64_t delayUs)>;
    using Opener = RecordingOpener;

    // `speed` scales the recorded waits: 1 as recorded, 2 twice as fast, 0 no waits at all.
    // `open` opens the recording anew for each dongle's conversation.
    ReplaySession(Opener open, double speed);
    // One pass over `in`: the program's own conversation only.
    ReplaySession(std::unique_ptr<std::istream> in, double speed);

    // What a program replays: its own conversation with one dongle (every program but the
    // station), or several dongles' (the station).
    enum class Kind { OneDongle, SeveralDongles };

    // Checks the whole file first, then opens it again for the replay (a pipe is read once, see
    // CheckRecordingFile); the error names the line, or says that the file is of the other kind.
    static std::variant<std::unique_ptr<ReplaySession>, ReadError> Load(const std::filesystem::path& file, double speed,
                                                                        Kind kind = Kind::OneDongle);

    // How the replay waits a call's time on the real clock (the current thread's sleep unless
    // set); a sleeper may return early (Ctrl+C), and the replay goes on.
    void SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    // A window's thread: no wait of the replay holds it longer than this at once, whatever the
    // speed, so that the window stays responsive.
    void SetLongestSleep(std::int64_t microseconds) { longestSleepUs_ = microseconds; }
    // Told once when the program first talks past the last line.
    void SetEndHandler(std::function<void()> handler) { onEnd_ = std::move(handler); }
    // Hands over the window events that are due now, then each as its turn comes. Without a sink
    // they pass by unanswered.
    void SetWindowEventSink(WindowEventSink sink);

    // The format version of the file: 2 for a recording of several dongles.
    int formatVersion() const;
    // The replay's clock: the recording's time, at the last line played back. It never goes back,
    // and a read that timed out moves it on by at least the time-out the program gave it. The
    // replayed devices wait by it, so a replay ends the same at every speed. Each dongle's
    // conversation has its own.
    std::int64_t NowUs(std::uint32_t stream = 0) const;
    // When the conversation's next call began in the recording (its end less what it waited), or
    // its clock when that is later or no call is left: where a dongle's turn took its next step.
    // Never, for a turn the live station stopped before its first step (BeginStream).
    std::int64_t NextCallUs(std::uint32_t stream) const;
    bool ended() const { return main().ended; }
    // True once every line of the program's own conversation has been played back (or the
    // replay ended).
    bool finished() const;
    // True once every line of the file has been played back: the program's own conversation and
    // that of every dongle's turn still going (a turn begins from the program's own).
    bool AllPlayed() const;
    // Where the replay departed, once it has: every call fails from then on, and the program says
    // it when it is done (a window, from its event loop, through its window-event sink: a box
    // opened inside the call could deliver an event that closes the device the call still uses).
    // Nothing is told from inside the call that departed.
    const std::optional<ReadError>& departure() const { return departure_; }
    double speed() const { return speed_; }
    // Once the program has ended (the station): the first line of the recording it never played,
    // as a departure, or the cut it stopped at. Lines after the recorded interrupt do not count:
    // the dongles' threads may have taken a step after it that the replay's turns do not take.
    std::optional<ReadError> LeftUnplayed();

    // Starts dongle `stream`'s conversation where the program's own stands now; ends it. A turn
    // that the recording holds no line of departs, unless the program's own conversation has
    // nothing left: the live station stopped it before its first step, and it takes none here.
    void BeginStream(std::uint32_t stream);
    void EndStream(std::uint32_t stream);

    // The program's calls, answered from the file.
    std::optional<std::vector<std::string>> List(std::uint32_t stream = 0);
    OpenResult Open(const std::string& path, std::uint32_t stream = 0);
    bool Write(std::uint32_t stream, std::uint32_t device, const HidReport& report, int timeoutMs);
    ReadOutcome Read(std::uint32_t stream, std::uint32_t device, HidReport& buffer, int timeoutMs);

private:
    struct Conversation {
        std::uint32_t stream = 0;
        std::unique_ptr<ReplayCursor> cursor;
        std::int64_t nowUs = 0;
        bool ended = false;  // talked past its last line
        bool anyOpened = false;
        bool stoppedBeforeItsFirstStep = false;  // a turn the recording holds no line of (BeginStream)
        // Where the last line that answered a call ends: window events after it may have been
        // handed on ahead of their time.
        RecordingReader::Resumed answered;
    };
    const Conversation& main() const { return streams_.at(0); }
    Conversation* Find(std::uint32_t stream);
    static std::size_t NextLine(const Conversation& conversation);

    // The next line for a call of this kind, or nothing when the call cannot be answered from the
    // file (the replay or this conversation ended, or the program departed).
    template <typename T>
    const T* Expect(Conversation& conversation, std::string_view call, std::uint32_t device = 0);
    void Played(Conversation& conversation);
    void Answered(Conversation& conversation);
    void AfterCall();
    void Wait(std::size_t line, std::int64_t recordedUs, int timeoutMs);
    void Depart(const Conversation& conversation, std::string message);
    // The conversation has nothing more to play: an unplug, or the stop at a cut.
    void ReachEnd(Conversation& conversation);
    static std::optional<ReadError> CutAt(const Conversation& conversation);
    void Stop(ReadError departure);
    void EndAsUnplug(Conversation& conversation);

    Opener open_;
    double speed_;
    std::map<std::uint32_t, Conversation> streams_;  // 0: the program's own
    std::optional<ReadError> departure_;
    std::vector<std::uint64_t> played_;       // by stream: the lines played back
    std::optional<std::size_t> interruptAt_;  // the line of the recorded interrupt, once played
    bool waitCapped_ = false;                 // a wait has been cut to its call's bound (and said so)
    Sleeper sleeper_;
    std::int64_t longestSleepUs_ = 0;  // 0: no limit
    WindowEventSink windowEvents_;
    std::function<void()> onEnd_;
};

// The HID system port over a replay session: the program's own conversation, or dongle
// `stream`'s, which it begins and ends with its own life.
class ReplayHidSystem final : public HidSystem {
public:
    explicit ReplayHidSystem(ReplaySession& session, std::uint32_t stream = 0);
    ~ReplayHidSystem() override;
    ReplayHidSystem(const ReplayHidSystem&) = delete;
    ReplayHidSystem& operator=(const ReplayHidSystem&) = delete;

    std::optional<std::vector<std::string>> ListInterfacePaths() override { return session_.List(stream_); }
    OpenResult Open(const std::string& path) override { return session_.Open(path, stream_); }

private:
    ReplaySession& session_;
    std::uint32_t stream_;
};

}  // namespace lunafer::record
