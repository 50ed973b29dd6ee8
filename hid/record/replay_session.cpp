#include "hid/record/replay_session.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "hid/record/recording_line.h"

namespace lunafer::record {
namespace {

// One open device of the replay: its calls go to the session with its number.
class ReplayHidDevice final : public HidDevice {
public:
    ReplayHidDevice(ReplaySession& session, std::uint32_t number) : session_(session), number_(number) {}

    bool Write(const HidReport& report, int /*timeoutMs*/) override { return session_.Write(number_, report); }
    ReadOutcome Read(HidReport& buffer, int /*timeoutMs*/) override { return session_.Read(number_, buffer); }

private:
    ReplaySession& session_;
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
        default:
            return "a V: line";
    }
}

}  // namespace

ReplaySession::ReplaySession(std::unique_ptr<std::istream> in, double speed)
    : in_(std::move(in)), reader_(*in_), speed_(speed), next_(reader_.Next()) {
    sleeper_ = [](std::int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); };
    if (const auto* first = std::get_if<NumberedEvent>(&next_); first && first->event.body.index() == 0) {
        Advance();  // the header; the reader has checked it
    }
}

std::variant<std::unique_ptr<ReplaySession>, ReadError> ReplaySession::Load(const std::filesystem::path& file,
                                                                            double speed) {
    {
        std::ifstream check(file, std::ios::binary);
        if (!check) {
            return ReadError{0, "cannot open the recording"};
        }
        if (std::optional<ReadError> error = CheckRecording(check)) {
            return *std::move(error);
        }
    }
    auto replay = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*replay) {
        return ReadError{0, "cannot open the recording"};
    }
    return std::make_unique<ReplaySession>(std::move(replay), speed);
}

void ReplaySession::SetWindowEventSink(WindowEventSink sink) {
    windowEvents_ = std::move(sink);
    AfterCall();
}

void ReplaySession::Advance() {
    next_ = reader_.Next();
    if (const auto* error = std::get_if<ReadError>(&next_)) {
        // The file changed under the replay after it was checked.
        departure_ = *error;
        ended_ = true;
        if (onDeparture_) {
            onDeparture_(*error);
        }
    }
}

void ReplaySession::AfterCall() {
    while (!ended_) {
        const auto* numbered = std::get_if<NumberedEvent>(&next_);
        if (numbered == nullptr) {
            return;
        }
        WindowEvent event;
        if (const auto* device = std::get_if<DeviceEvent>(&numbered->event.body)) {
            event = *device;
        } else if (const auto* click = std::get_if<ButtonClick>(&numbered->event.body)) {
            event = *click;
        } else {
            return;
        }
        const std::int64_t gap = numbered->event.offsetUs - nowUs_;
        nowUs_ = numbered->event.offsetUs;
        Advance();
        // A program without a window (lunaferctl) gets no window events: they pass by.
        if (windowEvents_) {
            windowEvents_(event, speed_ > 0 ? static_cast<std::int64_t>(static_cast<double>(gap) / speed_) : 0);
        }
    }
}

void ReplaySession::Wait(std::int64_t recordedUs) {
    if (speed_ > 0 && recordedUs > 0 && sleeper_) {
        sleeper_(static_cast<std::int64_t>(static_cast<double>(recordedUs) / speed_));
    }
}

void ReplaySession::Depart(std::string message) {
    const std::size_t line = std::holds_alternative<NumberedEvent>(next_) ? std::get<NumberedEvent>(next_).line : 0;
    departure_ = ReadError{line, std::move(message)};
    ended_ = true;
    if (onDeparture_) {
        onDeparture_(*departure_);
    }
}

void ReplaySession::EndAsUnplug() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (onEnd_) {
        onEnd_();
    }
    if (windowEvents_ && anyOpened_) {
        windowEvents_(DeviceEvent{DeviceEventKind::Removal}, 0);
    }
}

template <typename T>
const T* ReplaySession::Expect(std::string_view call, std::uint32_t device) {
    if (!windowEvents_) {
        AfterCall();  // lets window events at the start pass by
    }
    if (ended_) {
        return nullptr;
    }
    const auto* numbered = std::get_if<NumberedEvent>(&next_);
    if (numbered == nullptr) {
        EndAsUnplug();
        return nullptr;
    }
    const auto* line = std::get_if<T>(&numbered->event.body);
    if (line == nullptr) {
        Depart("the program " + std::string(call) + " but the recording has " +
               std::string(LineKind(numbered->event.body)) + " next");
        return nullptr;
    }
    if constexpr (std::is_same_v<T, Written> || std::is_same_v<T, ReadDone>) {
        if (line->device != device) {
            Depart("the program " + std::string(call) + " but the recording has device " +
                   std::to_string(line->device));
            return nullptr;
        }
    }
    return line;
}

std::optional<std::vector<std::string>> ReplaySession::List() {
    const Listing* line = Expect<Listing>("listed the interfaces");
    if (line == nullptr) {
        return ended_ && !departure_ ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                                     : std::nullopt;
    }
    std::optional<std::vector<std::string>> paths = line->paths;
    nowUs_ = std::get<NumberedEvent>(next_).event.offsetUs;
    Advance();
    AfterCall();
    return paths;
}

OpenResult ReplaySession::Open(const std::string& path) {
    const Opening* line = Expect<Opening>("opened " + EscapePath(path));
    if (line == nullptr) {
        return {nullptr, departure_ ? OpenError::Other : OpenError::NotFound};
    }
    if (line->path != path) {
        Depart("the program opened " + EscapePath(path) + " but the recording opened " + EscapePath(line->path));
        return {nullptr, OpenError::Other};
    }
    OpenResult result{nullptr, line->error};
    if (line->error == OpenError::None) {
        result.device = std::make_unique<ReplayHidDevice>(*this, line->device);
        anyOpened_ = true;
    }
    nowUs_ = std::get<NumberedEvent>(next_).event.offsetUs;
    Advance();
    AfterCall();
    return result;
}

bool ReplaySession::Write(std::uint32_t device, const HidReport& report) {
    const Written* line = Expect<Written>("wrote to device " + std::to_string(device), device);
    if (line == nullptr) {
        return false;
    }
    if (line->report != report) {
        Depart("the program wrote\n  " + HexBytes(report, HID_REPORT_SIZE) + "\nbut the recording has\n  " +
               HexBytes(line->report, HID_REPORT_SIZE));
        return false;
    }
    const bool ok = line->ok;
    Wait(line->waitedUs);
    nowUs_ = std::get<NumberedEvent>(next_).event.offsetUs;
    Advance();
    AfterCall();
    return ok;
}

ReadOutcome ReplaySession::Read(std::uint32_t device, HidReport& buffer) {
    const ReadDone* line = Expect<ReadDone>("read from device " + std::to_string(device), device);
    if (line == nullptr) {
        return {ReadStatus::Failed, 0};
    }
    const ReadOutcome outcome = line->outcome;
    if (outcome.status == ReadStatus::Completed) {
        std::copy_n(line->report.begin(), outcome.count, buffer.begin());
    }
    Wait(line->waitedUs);
    nowUs_ = std::get<NumberedEvent>(next_).event.offsetUs;
    Advance();
    AfterCall();
    return outcome;
}

}  // namespace lunafer::record
