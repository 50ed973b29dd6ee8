#include "cli/command_set.h"
#include "cli/connection.h"
#include "cli/failed_polls.h"
#include "cli/output.h"
#include "hid/dongle_exchange.h"
#include "text/shown_text.h"

namespace lunafer::cli {

int RunWatch(const Options& options, Context& context) {
    Result<Connection> connection = Connect(options, context);
    if (!connection.ok()) {
        return Fail(context, options, "watch", connection.failure());
    }
    DongleLink& link = connection.value().link;
    if (!connection.value().info.flags.statusPolling) {
        return Fail(context, options, "watch", NoStatusFailure(connection.value().info));
    }
    const std::int64_t start = context.clock.NowMs();
    const Result<PairingStatus> first = link.AwaitStatus(context.clock);
    if (!first.ok()) {
        // Ctrl+C is how watch ends.
        return first.failure().code == ExitCode::Interrupted ? ToInt(ExitCode::Ok)
                                                             : Fail(context, options, "watch", first.failure());
    }
    PairingView tracker;
    const auto show = [&](const ShownStatus& view) {
        JsonObject json;
        json.Text("command", "watch").Text("device", link.path()).Number("elapsed_ms", context.clock.NowMs() - start);
        AddStatus(json, view);
        Emit(context, options, StatusLine(view), json);
    };
    ShownStatus shown = tracker.Apply(first.value());
    if (!options.json) {
        context.console.Out("Watching " + TerminalText(link.path()) + " (Ctrl+C ends)\n");
    }
    show(shown);

    FailedPolls failedPolls;
    while (context.clock.Sleep(POLL_INTERVAL_MS)) {
        const Poll poll = link.PollStatus();
        if (const std::optional<PollLoss> loss = failedPolls.Apply(poll.result, link)) {
            return Fail(context, options, "watch",
                        *loss == PollLoss::PulledOut ? link.PulledOut() : link.StoppedAnswering());
        }
        if (poll.result != PollResult::Accepted) {
            continue;
        }
        const ShownStatus view = tracker.Apply(poll.status);
        if (view != shown) {
            shown = view;
            show(shown);
        }
    }
    return ToInt(ExitCode::Ok);
}

}  // namespace lunafer::cli
