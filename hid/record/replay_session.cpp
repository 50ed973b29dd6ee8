#include "hid/record/replay_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "diag/log.h"
#include "hid/record/recording_line.h"

namespace lunafer::record {
namespace {

// One open device of the replay: its calls go to the session with its conversation and number.
class ReplayHidDevice final : public HidDevice {
public:
    // Holds a reference, so the session must outlive the device.
    ReplayHidDevice(ReplaySession& session, std::uint32_t stream, std::uint32_t number)
        : session_(session), stream_(stream), number_(number) {}

    bool Write(const HidReport& report, int timeoutMs) override {
        return session_.Write(stream_, number_, report, timeoutMs);
    }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        return session_.Read(stream_, number_, buffer, timeoutMs);
    }
    // The recording's clock, whatever the replay's speed: waits bounded by time end as they did.
    std::int64_t NowMs() const override { return session_.NowUs(stream_) / 1000; }

private:
    ReplaySession& session_;
    std::uint32_t stream_;
    std::uint32_t number_;
};

std::string_view LineKind(const EventBody& body) {
    switch (body.index()) {
        case 1:
            return "a listing (L:)";
        case 2:
            return "an open (O:)";
        case 3:
            return "a write (W:)";
        case 4:
            return "a read (E:)";
        case 5:
            return "a device event (D:)";
        case 6:
            return "a click (U:)";
        case 7:
            return "the user's interrupt (U:)";
        case 8:
            return "a cut (C:)";
        default:
            return "a V: line";
    }
}

std::string Seconds(std::int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(us) / 1e6);
    return text;
}

// An opener that hands out `in` once: a replay of one conversation.
ReplaySession::Opener Once(std::unique_ptr<std::istream> in) {
    // Shared because std::function must be copyable and a unique_ptr is not. The first call moves
    // the stream out; later calls return null, which BeginStream takes as a conversation already
    // over.
    auto held = std::make_shared<std::unique_ptr<std::istream>>(std::move(in));
    return [held] { return std::move(*held); };
}

}  // namespace

std::int64_t AtSpeed(std::int64_t us, double speed) {
    const double scaled = static_cast<double>(us) / speed;
    // Past this a double no longer converts: and no wait that long is ever waited out.
    constexpr double LONGEST = 9.0e18;
    return !(scaled < LONGEST) ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(scaled);
}

ReplaySession::ReplaySession(Opener open, double speed) : open_(std::move(open)), speed_(speed) {
    sleeper_ = [](std::int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); };
    // Creates entry 0, which main() and the at(0) lookups rely on; EndStream never erases it.
    Conversation& own = streams_[0];
    // The cursor dereferences the stream, so the opener must not return null here.
    own.cursor = std::make_unique<ReplayCursor>(open_(), 0);
    if (const auto* first = std::get_if<NumberedEvent>(&own.cursor->next());
        first && std::holds_alternative<Header>(first->event.body)) {
        Played(own);  // the header; the reader has checked it
    }
    // Starts just after the header, so a dongle's conversation begun before any answered call has
    // a place to read from.
    own.answered = own.cursor->played();
}

ReplaySession::ReplaySession(std::unique_ptr<std::istream> in, double speed)
    : ReplaySession(Once(std::move(in)), speed) {}

std::variant<std::unique_ptr<ReplaySession>, ReadError> ReplaySession::Load(const std::filesystem::path& file,
                                                                            double speed, Kind kind) {
    std::variant<CheckedRecording, ReadError> checked = CheckRecordingFile(file);
    if (auto* error = std::get_if<ReadError>(&checked)) {
        return *std::move(error);
    }
    auto session = std::make_unique<ReplaySession>(std::move(std::get<CheckedRecording>(checked).open), speed);
    const bool several = session->formatVersion() >= STREAMS_FORMAT_VERSION;
    if (several && kind == Kind::OneDongle) {
        return ReadError{0,
                         "it holds several dongles' conversations, as lunaferctl station records them: replay it "
                         "with lunaferctl station --replay"};
    }
    if (!several && kind == Kind::SeveralDongles) {
        return ReadError{0,
                         "it holds one program's conversation with one dongle: replay it with the program "
                         "and command that made it"};
    }
    return session;
}

void ReplaySession::SetWindowEventSink(WindowEventSink sink) {
    windowEvents_ = std::move(sink);
    // The sink may be called before this returns, with events that stand ahead of the first call.
    AfterCall();
}

int ReplaySession::formatVersion() const {
    return main().cursor->played().version;
}

std::int64_t ReplaySession::NowUs(std::uint32_t stream) const {
    const auto found = streams_.find(stream);
    // A stream that was never begun, or has ended, is given the program's own clock.
    return found != streams_.end() ? found->second.nowUs : main().nowUs;
}

std::int64_t ReplaySession::NextCallUs(std::uint32_t stream) const {
    const auto found = streams_.find(stream);
    if (found == streams_.end() || !found->second.cursor) {
        return NowUs(stream);
    }
    const Conversation& conversation = found->second;
    if (conversation.stoppedBeforeItsFirstStep) {
        return std::numeric_limits<std::int64_t>::max();
    }
    const auto* numbered = std::get_if<NumberedEvent>(&conversation.cursor->next());
    if (numbered == nullptr || conversation.ended) {
        return conversation.nowUs;
    }
    std::int64_t began = numbered->event.offsetUs;
    if (const auto* written = std::get_if<Written>(&numbered->event.body)) {
        began -= written->waitedUs;
    } else if (const auto* read = std::get_if<ReadDone>(&numbered->event.body)) {
        began -= read->waitedUs;
    }
    return std::max(conversation.nowUs, began);
}

bool ReplaySession::finished() const {
    // Reaching the end of the lines is enough here; main().ended needs one more call after that.
    return departure_ || main().ended || std::holds_alternative<EndOfRecording>(main().cursor->next());
}

bool ReplaySession::AllPlayed() const {
    if (!finished()) {
        return false;
    }
    // A conversation without a cursor, or one that has ended, has nothing left to play.
    return std::none_of(streams_.begin(), streams_.end(), [](const auto& entry) {
        const Conversation& conversation = entry.second;
        return !conversation.ended && conversation.cursor &&
               std::holds_alternative<NumberedEvent>(conversation.cursor->next());
    });
}

std::size_t ReplaySession::NextLine(const Conversation& conversation) {
    const auto* numbered = std::get_if<NumberedEvent>(&conversation.cursor->next());
    return numbered != nullptr ? numbered->line : 0;
}

// The pointer stays valid while other streams come and go, since std::map does not move its
// entries; null means the stream is not active.
ReplaySession::Conversation* ReplaySession::Find(std::uint32_t stream) {
    const auto found = streams_.find(stream);
    return found != streams_.end() ? &found->second : nullptr;
}

void ReplaySession::BeginStream(std::uint32_t stream) {
    if (stream == 0 || streams_.contains(stream)) {
        return;
    }
    // The program's own conversation has just started this one (the station's listing that
    // found the dongle): its lines all come after that point of the file.
    // Its clock starts with its first line: the program's own may already stand at a device event
    // it has handed on ahead of its time.
    Conversation conversation;
    conversation.stream = stream;
    if (std::unique_ptr<std::istream> in = open_()) {
        conversation.cursor = std::make_unique<ReplayCursor>(std::move(in), stream, main().answered);
    } else {
        conversation.ended = true;  // a replay of one conversation has no other
    }
    const auto* end = conversation.cursor ? std::get_if<EndOfRecording>(&conversation.cursor->next()) : nullptr;
    const bool holdsNone = end != nullptr && end->cutLine == 0;  // a cut before its lines: it reaches the cut
    Conversation& begun = streams_.emplace(stream, std::move(conversation)).first->second;
    if (!holdsNone) {
        return;
    }
    // The recording holds no line of this turn. The live station's last listing may have started
    // it and stopped before its thread took a step: it waits for the stop here too. Begun anywhere
    // else, the station went another way (another --timeout or --repeat, an edited file).
    if (std::holds_alternative<EndOfRecording>(main().cursor->next())) {
        begun.stoppedBeforeItsFirstStep = true;
        return;
    }
    Stop(ReadError{main().answered.line, "the station began a dongle's turn @" + std::to_string(stream) +
                                             " here, but the recording holds no line of it (give the station the "
                                             "--timeout and --repeat it was recorded with)"});
}

void ReplaySession::EndStream(std::uint32_t stream) {
    if (stream != 0) {
        // Lines not yet played are dropped with the cursor. A device still held by the program
        // then finds no conversation, and its writes and reads fail.
        streams_.erase(stream);
    }
}

std::optional<ReadError> ReplaySession::LeftUnplayed() {
    if (departure_) {
        return std::nullopt;
    }
    const std::size_t before = interruptAt_.value_or(std::numeric_limits<std::size_t>::max());
    if (std::optional<ReadError> cut = CutAt(streams_.at(0)); cut && cut->line < before) {
        return cut;  // the station ran to where the file was cut
    }
    // One pass over the file: the first line of a conversation past the lines it played.
    std::unique_ptr<std::istream> in = open_();
    if (!in) {
        return std::nullopt;
    }
    RecordingReader reader(*in);
    std::vector<std::uint64_t> seen;
    for (ReadStep step = reader.Next(); std::holds_alternative<NumberedEvent>(step); step = reader.Next()) {
        const NumberedEvent& numbered = std::get<NumberedEvent>(step);
        if (numbered.line >= before || std::holds_alternative<LeftOut>(numbered.event.body)) {
            break;
        }
        const std::uint32_t stream = numbered.event.stream;
        if (stream >= seen.size()) {
            seen.resize(stream + std::size_t{1}, 0);
        }
        if (++seen[stream] > (stream < played_.size() ? played_[stream] : 0)) {
            return ReadError{numbered.line,
                             "the station has ended, but the recording goes on: this line was never played"};
        }
    }
    return std::nullopt;
}

void ReplaySession::Played(Conversation& conversation) {
    if (const auto* numbered = std::get_if<NumberedEvent>(&conversation.cursor->next())) {
        if (conversation.stream >= played_.size()) {
            played_.resize(conversation.stream + std::size_t{1}, 0);
        }
        ++played_[conversation.stream];
        conversation.nowUs = std::max(conversation.nowUs, numbered->event.offsetUs);
        diag::Debug(diag::Category::Record, [&] {
            return "replay: line " + std::to_string(numbered->line) + ", " +
                   std::string(LineKind(numbered->event.body)) + ", played at " +
                   std::to_string(numbered->event.offsetUs / 1000) + " ms";
        });
    }
    conversation.cursor->Advance();
    if (const auto* error = std::get_if<ReadError>(&conversation.cursor->next())) {
        Stop(*error);  // the file changed under the replay after it was checked
    }
}

void ReplaySession::Answered(Conversation& conversation) {
    Played(conversation);
    // Noted before AfterCall, which may play window events beyond this line.
    conversation.answered = conversation.cursor->played();
    if (&conversation == &streams_.at(0)) {
        AfterCall();
    }
}

void ReplaySession::AfterCall() {
    Conversation& own = streams_.at(0);
    while (!departure_ && !own.ended) {
        const auto* numbered = std::get_if<NumberedEvent>(&own.cursor->next());
        if (numbered == nullptr) {
            return;
        }
        WindowEvent event;
        if (const auto* device = std::get_if<DeviceEvent>(&numbered->event.body)) {
            event = *device;
        } else if (const auto* click = std::get_if<ButtonClick>(&numbered->event.body)) {
            event = *click;
        } else if (std::holds_alternative<UserInterrupt>(numbered->event.body)) {
            event = UserInterrupt{};
            interruptAt_ = numbered->line;
        } else {
            return;
        }
        const std::int64_t gap = std::max<std::int64_t>(numbered->event.offsetUs - own.nowUs, 0);
        Played(own);
        // A program without a window (lunaferctl) gets no window events: they pass by.
        if (windowEvents_) {
            windowEvents_(event, speed_ > 0 ? AtSpeed(gap, speed_) : 0);
        }
    }
}

void ReplaySession::Wait(std::size_t line, std::int64_t recordedUs, int timeoutMs) {
    const std::int64_t longest = timeoutMs >= 0 ? std::int64_t{timeoutMs} * 1000 + WAIT_OVERRUN_US : MAX_WAIT_US;
    if (recordedUs > longest) {
        if (!waitCapped_) {
            waitCapped_ = true;
            diag::Warning(diag::Category::Record,
                          "Replay: line " + std::to_string(line) + " says the call took " + Seconds(recordedUs) +
                              ", but the program waits at most " + Seconds(std::int64_t{timeoutMs} * 1000) +
                              " for it; the replay waits no longer for this and any such line.");
        }
        recordedUs = longest;
    }
    if (speed_ <= 0 || recordedUs <= 0 || !sleeper_) {
        return;
    }
    std::int64_t us = AtSpeed(recordedUs, speed_);
    if (longestSleepUs_ > 0) {
        us = std::min(us, longestSleepUs_);
    }
    if (us >= 1000000) {
        diag::Debug(diag::Category::Record, [&] {
            return "replay: line " + std::to_string(line) + " waits " + Seconds(us) + " on the real clock";
        });
    }
    sleeper_(us);
}

void ReplaySession::Depart(const Conversation& conversation, std::string message) {
    const auto* numbered = std::get_if<NumberedEvent>(&conversation.cursor->next());
    Stop(ReadError{numbered != nullptr ? numbered->line : 0, std::move(message)});
}

void ReplaySession::Stop(ReadError departure) {
    departure_ = std::move(departure);
    diag::Debug(diag::Category::Record, [&] {
        return "replay: stopped at line " + std::to_string(departure_->line) + ": " + departure_->message;
    });
    if (windowEvents_) {
        windowEvents_(Departure{*departure_}, 0);
    }
}

void ReplaySession::EndAsUnplug(Conversation& conversation) {
    // Keeps the end handler and the removal to a single time, however often the program goes on
    // calling.
    if (conversation.ended) {
        return;
    }
    conversation.ended = true;
    diag::Debug(diag::Category::Record,
                [] { return std::string("replay: a conversation has been played to its end"); });
    // A dongle's conversation ends quietly; only the program's own end is announced.
    if (&conversation != &streams_.at(0)) {
        return;
    }
    if (onEnd_) {
        onEnd_();
    }
    // Without a successful open there is no device whose removal the window could notice.
    if (windowEvents_ && conversation.anyOpened) {
        windowEvents_(DeviceEvent{DeviceChange::Removal}, 0);
    }
}

std::optional<ReadError> ReplaySession::CutAt(const Conversation& conversation) {
    const ReadStep& next = conversation.cursor->next();
    if (const auto* numbered = std::get_if<NumberedEvent>(&next)) {
        if (const auto* cut = std::get_if<LeftOut>(&numbered->event.body)) {
            return ReadError{numbered->line,
                             std::to_string(cut->lines) +
                                 " lines of the session were left out here to keep the recording small; what the "
                                 "program did meanwhile is not in it",
                             true};
        }
    } else if (const auto* end = std::get_if<EndOfRecording>(&next); end != nullptr && end->cutLine > 0) {
        return ReadError{end->cutLine,
                         "this last line has no line end: the recording was cut off here, as when the disk filled "
                         "up or the program was stopped while it wrote, and holds nothing after it",
                         true};
    }
    return std::nullopt;
}

void ReplaySession::ReachEnd(Conversation& conversation) {
    if (std::optional<ReadError> cut = CutAt(conversation)) {
        Stop(*std::move(cut));
        return;
    }
    EndAsUnplug(conversation);
}

template <typename T>
const T* ReplaySession::Expect(Conversation& conversation, std::string_view call, std::uint32_t device) {
    if (&conversation == &streams_.at(0) && !windowEvents_) {
        AfterCall();  // lets window events at the start pass by
    }
    if (departure_ || conversation.ended) {
        return nullptr;
    }
    const auto* numbered = std::get_if<NumberedEvent>(&conversation.cursor->next());
    if (numbered == nullptr || std::holds_alternative<LeftOut>(numbered->event.body)) {
        ReachEnd(conversation);
        return nullptr;
    }
    const auto* line = std::get_if<T>(&numbered->event.body);
    if (line == nullptr) {
        Depart(conversation, "the program " + std::string(call) + " but the recording has " +
                                 std::string(LineKind(numbered->event.body)) + " next");
        return nullptr;
    }
    if constexpr (std::is_same_v<T, Written> || std::is_same_v<T, ReadDone>) {
        if (line->device != device) {
            Depart(conversation, "the program " + std::string(call) + " but the recording has device " +
                                     std::to_string(line->device));
            return nullptr;
        }
    }
    return line;
}

std::optional<std::vector<std::string>> ReplaySession::List(std::uint32_t stream) {
    Conversation* conversation = Find(stream);
    const Listing* line = conversation ? Expect<Listing>(*conversation, "listed the interfaces") : nullptr;
    if (line == nullptr) {
        // Nothing is returned only after a departure. A conversation that is over lists no
        // interfaces, as if the dongle were unplugged.
        return !departure_ ? std::optional<std::vector<std::string>>(std::vector<std::string>{}) : std::nullopt;
    }
    // Copied, since Answered replaces the line.
    std::optional<std::vector<std::string>> paths = line->paths;
    Answered(*conversation);
    return paths;
}

OpenResult ReplaySession::Open(const std::string& path, std::uint32_t stream) {
    Conversation* conversation = Find(stream);
    const Opening* line = conversation ? Expect<Opening>(*conversation, "opened " + EscapePath(path)) : nullptr;
    if (line == nullptr) {
        // After a departure the open fails as Other; past the end of the conversation the path is
        // simply not found.
        return {nullptr, departure_ ? OpenError::Other : OpenError::NotFound};
    }
    if (line->path != path) {
        Depart(*conversation,
               "the program opened " + EscapePath(path) + " but the recording opened " + EscapePath(line->path));
        return {nullptr, OpenError::Other};
    }
    OpenResult result{nullptr, line->error};
    if (line->error == OpenError::None) {
        // The device carries the recorded number, which its writes and reads are later matched
        // against.
        result.device = std::make_unique<ReplayHidDevice>(*this, stream, line->device);
        conversation->anyOpened = true;
    }
    Answered(*conversation);
    return result;
}

bool ReplaySession::Write(std::uint32_t stream, std::uint32_t device, const HidReport& report, int timeoutMs) {
    Conversation* conversation = Find(stream);
    const Written* line =
        conversation ? Expect<Written>(*conversation, "wrote to device " + std::to_string(device), device) : nullptr;
    if (line == nullptr) {
        return false;
    }
    if (line->report != report) {
        Depart(*conversation, "the program wrote\n  " + HexBytes(report, HID_REPORT_SIZE) +
                                  "\nbut the recording has\n  " + HexBytes(line->report, HID_REPORT_SIZE));
        return false;
    }
    const bool ok = line->ok;
    Wait(NextLine(*conversation), line->waitedUs, timeoutMs);
    Answered(*conversation);
    return ok;
}

ReadOutcome ReplaySession::Read(std::uint32_t stream, std::uint32_t device, HidReport& buffer, int timeoutMs) {
    Conversation* conversation = Find(stream);
    const ReadDone* line =
        conversation ? Expect<ReadDone>(*conversation, "read from device " + std::to_string(device), device) : nullptr;
    if (line == nullptr) {
        return {ReadStatus::Failed, 0};
    }
    const ReadOutcome outcome = line->outcome;
    if (outcome.status == ReadStatus::Completed) {
        std::copy_n(line->report.begin(), outcome.count, buffer.begin());
    }
    Wait(NextLine(*conversation), line->waitedUs, timeoutMs);
    if (outcome.status == ReadStatus::TimedOut && timeoutMs > 0) {
        // A read that timed out waited at least its bound: the clock never falls behind the
        // program's own reckoning, so a wait that ended by its bound ends here again.
        conversation->nowUs += std::int64_t{timeoutMs} * 1000;
    }
    Answered(*conversation);
    return outcome;
}

// For stream 0 this does nothing, as the session already has that conversation.
ReplayHidSystem::ReplayHidSystem(ReplaySession& session, std::uint32_t stream) : session_(session), stream_(stream) {
    session_.BeginStream(stream_);
}

// Uses the session, which must therefore outlive this object.
ReplayHidSystem::~ReplayHidSystem() {
    session_.EndStream(stream_);
}

}  // namespace lunafer::record
