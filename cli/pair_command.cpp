#include <algorithm>
#include <optional>

#include "cli/command_set.h"
#include "cli/connection.h"
#include "cli/output.h"
#include "cli/pairing_progress.h"
#include "hid/dongle_exchange.h"
#include "protocol/requests.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

enum class PairResult { Success, Failed, TimedOut, Interrupted };

std::string_view ResultName(PairResult result) {
    switch (result) {
        case PairResult::Success:
            return "success";
        case PairResult::Failed:
            return "failed";
        case PairResult::TimedOut:
            return "timeout";
        case PairResult::Interrupted:
            return "interrupted";
    }
    return "failed";
}

// Follows the dongle after enter-pairing: progress on the terminal or as plain lines, the outcome.
class PairingFollower {
public:
    PairingFollower(const Options& options, Context& context, DongleLink& link)
        : options_(options), context_(context), link_(link), start_(context.clock.NowMs()) {}

    int Run() {
        if (!link_.Send(BuildEnterPairingRequest())) {
            return Fail(context_, options_, "pair", link_.SendFailure("enter-pairing"));
        }
        Say("Pairing with " + TerminalText(link_.path()) + " for up to " + std::to_string(options_.pairTimeoutS) +
            " s: put the keyboard into pairing mode now.\n");
        const std::int64_t deadline = start_ + std::int64_t{options_.pairTimeoutS} * 1000;
        for (;;) {
            const Poll poll = link_.PollStatus();
            const std::optional<PairEnd> end = progress_.Apply(poll, link_);
            if (progress_.changed() && !Countdown() && !options_.json) {
                context_.console.Out(StatusLine(*progress_.shown()));
            }
            if (end == PairEnd::PulledOut) {
                return Abort(link_.PulledOut());
            }
            if (end == PairEnd::StoppedAnswering) {
                return Abort(link_.StoppedAnswering());
            }
            if (end) {
                return Finish(*end == PairEnd::Success ? PairResult::Success : PairResult::Failed);
            }
            const std::int64_t remaining = deadline - context_.clock.NowMs();
            if (remaining <= 0) {
                return Finish(PairResult::TimedOut);
            }
            ShowCountdown(remaining);
            if (!context_.clock.Sleep(static_cast<int>(std::min<std::int64_t>(POLL_INTERVAL_MS, remaining)))) {
                return Finish(PairResult::Interrupted);
            }
        }
    }

private:
    bool Countdown() const { return !options_.json && context_.console.IsTerminal(); }

    void Say(const std::string& text) {
        if (!options_.json) {
            context_.console.Out(text);
        }
    }

    void ShowCountdown(std::int64_t remainingMs) {
        if (!Countdown()) {
            return;
        }
        std::string line = "\r" + std::to_string((remainingMs + 999) / 1000) + " s left";
        if (progress_.shown()) {
            line += "  dongle: " + std::string(progress_.shown()->dongle.state) +
                    "  keyboard: " + std::string(progress_.shown()->keyboard.state);
        }
        context_.console.Out(line + "\x1b[K");
        countdownShown_ = true;
    }

    void EndCountdown() {
        if (countdownShown_) {
            context_.console.Out("\r\x1b[K");
            countdownShown_ = false;
        }
    }

    int Abort(const Failure& failure) {
        EndCountdown();
        return Fail(context_, options_, "pair", failure);
    }

    int Finish(PairResult result) {
        EndCountdown();
        std::optional<Failure> failure;
        switch (result) {
            case PairResult::Success:
                break;
            case PairResult::Failed:
                failure = Failure{ExitCode::PairingFailed,
                                  "The dongle reported that pairing failed. Put the keyboard into pairing mode close "
                                  "to the receiver and run 'lunaferctl pair' again."};
                break;
            case PairResult::TimedOut:
                failure =
                    Failure{ExitCode::TimedOut, "Pairing did not end within " + std::to_string(options_.pairTimeoutS) +
                                                    " s; the dongle may still be in pairing mode. Put the "
                                                    "keyboard into pairing mode and try again, or give a longer "
                                                    "--timeout."};
                break;
            case PairResult::Interrupted:
                failure = Failure{ExitCode::Interrupted,
                                  "Interrupted; the dongle may still be in pairing mode until it times out."};
                break;
        }
        if (options_.json) {
            JsonObject json;
            json.Text("command", "pair")
                .Text("device", link_.path())
                .Text("result", ResultName(result))
                .Number("elapsed_ms", context_.clock.NowMs() - start_);
            if (progress_.shown()) {
                AddStatus(json, *progress_.shown());
            } else {
                json.Null("dongle").Null("keyboard");
            }
            context_.console.Out(json.str() + "\n");
        } else if (!failure) {
            context_.console.Out("Pairing successful.\n" + StatusTable(*progress_.shown()));
        } else if (Countdown() && progress_.shown()) {
            context_.console.Out(StatusTable(*progress_.shown()));
        }
        if (!failure) {
            return ToInt(ExitCode::Ok);
        }
        context_.console.Err("lunaferctl: " + failure->message + "\n");
        return ToInt(failure->code);
    }

    const Options& options_;
    Context& context_;
    DongleLink& link_;
    std::int64_t start_;
    PairingProgress progress_;
    bool countdownShown_ = false;
};

}  // namespace

int RunPair(const Options& options, Context& context) {
    Result<Connection> connection = Connect(options, context);
    if (!connection.ok()) {
        return Fail(context, options, "pair", connection.failure());
    }
    Connection& connected = connection.value();
    if (!connected.info.flags.statusPolling) {
        // The window sends the command to any dongle; without status replies its outcome stays unknown.
        if (!connected.link.Send(BuildEnterPairingRequest())) {
            return Fail(context, options, "pair", connected.link.SendFailure("enter-pairing"));
        }
        Failure failure = NoStatusFailure(connected.info);
        failure.message = "Sent the enter-pairing command, but its outcome cannot be followed: " + failure.message;
        return Fail(context, options, "pair", failure);
    }
    return PairingFollower(options, context, connected.link).Run();
}

}  // namespace lunafer::cli
