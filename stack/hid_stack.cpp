#include "stack/hid_stack.h"

#include <chrono>
#include <thread>
#include <utility>

#include "diag/log.h"
#include "hid/dongle_exchange.h"
#include "hid/forwarding_hid.h"
#include "hid/record/recording_hid.h"
#include "stack/serialized_hid_system.h"
#include "text/shown_text.h"

namespace lunafer::stack {
namespace {

// A station's replayed turn: its conversation, seen through the logging as the program's own.
struct ReplayedTurnParts {
    ReplayedTurnParts(record::ReplaySession& session, std::uint32_t turn, const LoggingHidSystem& numbering)
        : replay(session, turn), logging(replay, numbering) {}
    record::ReplayHidSystem replay;
    LoggingHidSystem logging;
};
class ReplayedTurn final : private ReplayedTurnParts, public ForwardingHidSystem {
public:
    ReplayedTurn(record::ReplaySession& session, std::uint32_t turn, const LoggingHidSystem& numbering)
        : ReplayedTurnParts(session, turn, numbering), ForwardingHidSystem(logging) {}
};

// A turn's conversation recorded as the turn's own (a replayed turn, recorded again).
struct RecordedTurnParts {
    RecordedTurnParts(std::shared_ptr<HidSystem> turn, record::RecordingWriter& writer, std::uint32_t number)
        : inner(std::move(turn)), recording(*inner, writer, WANTED_VID, WANTED_PID, number) {}
    std::shared_ptr<HidSystem> inner;
    record::RecordingHidSystem recording;
};
class RecordedTurn final : private RecordedTurnParts, public ForwardingHidSystem {
public:
    RecordedTurn(std::shared_ptr<HidSystem> turn, record::RecordingWriter& writer, std::uint32_t number)
        : RecordedTurnParts(std::move(turn), writer, number), ForwardingHidSystem(recording) {}
};

std::string_view Who(const Plan& plan) {
    if (plan.dongles == record::ReplaySession::Kind::SeveralDongles) {
        return "station";
    }
    return plan.window ? "program" : "command";
}

}  // namespace

void Host::SleepUs(std::int64_t us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

HidStack::HidStack(Plan plan) : plan_(std::move(plan)) {}

HidStack::~HidStack() {
    if (replay_) {
        replay_->SetWindowEventSink({});
    }
}

std::variant<std::unique_ptr<HidStack>, HidStack::Failure> HidStack::Build(Plan plan, Host& host) {
    using Kind = Failure::Kind;
    std::unique_ptr<HidStack> stack(new HidStack(std::move(plan)));
    const Plan& wanted = stack->plan_;
    switch (wanted.source) {
        case Source::Machine:
            stack->source_ = host.MakeMachineHid();
            if (!stack->source_) {
                return Failure{Kind::NoDeviceAccess, std::string(NO_DEVICE_ACCESS_TEXT)};
            }
            stack->layers_.push_back(Layer::Machine);
            break;
        case Source::Virtual:
            stack->source_ = host.MakeVirtualHid();
            stack->layers_.push_back(Layer::Virtual);
            break;
        case Source::Replay: {
            auto loaded =
                record::LoadReplay(wanted.replayFile, wanted.shownReplayFile, wanted.replaySpeed, wanted.dongles);
            if (auto* error = std::get_if<std::string>(&loaded)) {
                return Failure{Kind::Replay, std::move(*error)};
            }
            stack->replay_ = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
            record::ReplaySession& session = *stack->replay_;
            session.SetEndHandler(
                [] { diag::Debug(diag::Category::Record, [] { return std::string(record::REPLAY_ENDED_TEXT); }); });
            if (wanted.dongles == record::ReplaySession::Kind::SeveralDongles) {
                session.SetSleeper({});  // the station's clock keeps the pace
            } else {
                session.SetSleeper([&host](std::int64_t us) { host.SleepUs(us); });
            }
            if (wanted.window) {
                // The window's thread answers the calls: no recorded wait may freeze it.
                session.SetLongestSleep(std::int64_t{LONGEST_REPLAY_SLEEP_MS} * 1000);
                session.SetWindowEventSink([&host](const record::WindowEvent& event, std::int64_t delayUs) {
                    host.PostWindowEvent(event, delayUs);
                });
            }
            stack->source_ = std::make_unique<record::ReplayHidSystem>(session);
            stack->layers_.push_back(Layer::Replay);
            break;
        }
    }
    stack->logging_ = std::make_unique<LoggingHidSystem>(*stack->source_);
    stack->top_ = stack->logging_.get();
    stack->layers_.push_back(Layer::Logging);
    if (wanted.dongles == record::ReplaySession::Kind::SeveralDongles && wanted.source != Source::Replay) {
        // The station's threads: one at a time through the listing and opening; the virtual
        // dongles, which share one state, for every device call too.
        stack->locked_ =
            std::make_unique<SerializedHidSystem>(*stack->top_, stack->lock_, wanted.source == Source::Virtual);
        stack->top_ = stack->locked_.get();
        stack->layers_.push_back(Layer::Lock);
    }
    if (wanted.recordFile || wanted.recordOutput) {
        const record::Header header = record::ProgramHeader(wanted.program, wanted.dongles);
        auto started = wanted.recordFile ? record::Recording::Start(*wanted.recordFile, header, *stack->top_)
                                         : record::Recording::Start(std::move(stack->plan_.recordOutput),
                                                                    wanted.recordName, header, *stack->top_);
        if (auto* error = std::get_if<std::string>(&started)) {
            return Failure{Kind::Recording, ShownArgument(*error)};  // it names the file as given
        }
        stack->recording_ = std::move(std::get<std::unique_ptr<record::Recording>>(started));
        stack->top_ = &stack->recording_->hid();
        stack->layers_.push_back(Layer::Recording);
    }
    return stack;
}

std::shared_ptr<HidSystem> HidStack::TurnHid(std::uint32_t turn) {
    if (!replay_) {
        return recording_ ? recording_->TurnHid(turn) : std::make_shared<ForwardingHidSystem>(*top_);
    }
    auto replayed = std::make_shared<ReplayedTurn>(*replay_, turn, *logging_);
    if (!recording_) {
        return replayed;
    }
    return std::make_shared<RecordedTurn>(std::move(replayed), recording_->writer(), turn);
}

void HidStack::Clicked(int controlId) {
    if (recording_) {
        recording_->Clicked(controlId);
    }
}

void HidStack::DeviceChanged(DeviceChange change) {
    if (recording_ && change != DeviceChange::None) {
        recording_->DeviceChanged(change);
    }
}

bool HidStack::departed() const {
    return (replay_ && replay_->departure()) || leftUnplayed_;
}

std::optional<std::string> HidStack::End(bool stoppedByUser) {
    if (recording_) {
        if (const std::optional<std::string> notice = recording_->ExitNotice()) {
            diag::Warning(diag::Category::Record, *notice);
        }
    }
    if (!replay_) {
        return std::nullopt;
    }
    if (const std::optional<record::ReadError>& departure = replay_->departure()) {
        return record::DepartureText(Who(plan_), plan_.shownReplayFile, *departure);
    }
    if (plan_.dongles == record::ReplaySession::Kind::SeveralDongles && !stoppedByUser) {
        leftUnplayed_ = replay_->LeftUnplayed();
        if (leftUnplayed_) {
            return record::DepartureText(Who(plan_), plan_.shownReplayFile, *leftUnplayed_);
        }
    }
    return std::nullopt;
}

}  // namespace lunafer::stack
