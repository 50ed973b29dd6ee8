#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "hid/hid_system.h"
#include "hid/record/recording_reader.h"

namespace lunafer::record {

// A window event the replay hands back to the program: a device arrival or removal, or a click.
using WindowEvent = std::variant<DeviceEvent, ButtonClick>;

// Plays a recording back to the program one call at a time, in the file's order. Each call must
// be the one the file has next (a written report byte for byte); the first call that is not stops
// the replay with a departure naming the line and both sides. Window events that come next in the
// file go to the window-event sink as soon as the call before them has been answered. A program
// that goes on talking after the last line finds the dongle unplugged.
class ReplaySession {
public:
    using Sleeper = std::function<void(std::int64_t microseconds)>;
    using WindowEventSink = std::function<void(const WindowEvent& event, std::int64_t delayUs)>;
    using DepartureHandler = std::function<void(const ReadError& departure)>;

    // `speed` scales the recorded waits: 1 as recorded, 2 twice as fast, 0 no waits at all.
    ReplaySession(std::unique_ptr<std::istream> in, double speed);

    // Checks the whole file first, then opens it again for the replay; the error names the line.
    static std::variant<std::unique_ptr<ReplaySession>, ReadError> Load(const std::filesystem::path& file,
                                                                        double speed);

    void SetSleeper(Sleeper sleeper) { sleeper_ = std::move(sleeper); }
    void SetDepartureHandler(DepartureHandler handler) { onDeparture_ = std::move(handler); }
    // Told once when the program first talks past the last line.
    void SetEndHandler(std::function<void()> handler) { onEnd_ = std::move(handler); }
    // Hands over the window events that are due now, then each as its turn comes. Without a sink
    // they pass by unanswered.
    void SetWindowEventSink(WindowEventSink sink);

    // The recorded time of the last line played back.
    std::int64_t NowUs() const { return nowUs_; }
    bool ended() const { return ended_; }
    // True once every line has been played back (or the replay ended).
    bool finished() const { return ended_ || std::holds_alternative<EndOfRecording>(next_); }
    const std::optional<ReadError>& departure() const { return departure_; }
    double speed() const { return speed_; }

    // The program's calls, answered from the file.
    std::optional<std::vector<std::string>> List();
    OpenResult Open(const std::string& path);
    bool Write(std::uint32_t device, const HidReport& report);
    ReadOutcome Read(std::uint32_t device, HidReport& buffer);

private:
    // The next line for a call of this kind, or nothing when the call cannot be answered from the
    // file (the replay ended or departed).
    template <typename T>
    const T* Expect(std::string_view call, std::uint32_t device = 0);
    void Advance();
    void AfterCall();
    void Wait(std::int64_t recordedUs);
    void Depart(std::string message);
    void EndAsUnplug();

    std::unique_ptr<std::istream> in_;
    RecordingReader reader_;
    double speed_;
    ReadStep next_;
    std::int64_t nowUs_ = 0;
    bool ended_ = false;
    bool anyOpened_ = false;
    std::optional<ReadError> departure_;
    Sleeper sleeper_;
    WindowEventSink windowEvents_;
    DepartureHandler onDeparture_;
    std::function<void()> onEnd_;
};

// The HID system port over a replay session.
class ReplayHidSystem final : public HidSystem {
public:
    explicit ReplayHidSystem(ReplaySession& session) : session_(session) {}

    std::optional<std::vector<std::string>> ListInterfacePaths() override { return session_.List(); }
    OpenResult Open(const std::string& path) override { return session_.Open(path); }

private:
    ReplaySession& session_;
};

}  // namespace lunafer::record
