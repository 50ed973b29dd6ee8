#include "cli/command_set.h"
#include "cli/connection.h"
#include "cli/failed_polls.h"
#include "cli/output.h"
#include "hid/dongle_exchange.h"
#include "text/shown_text.h"

namespace lunafer::cli {

int RunStatus(const Options& options, Context& context) {
    Result<Connection> connection = Connect(options, context);
    if (!connection.ok()) {
        return Fail(context, options, "status", connection.failure());
    }
    DongleLink& link = connection.value().link;
    if (!connection.value().info.flags.statusPolling) {
        return Fail(context, options, "status", NoStatusFailure(connection.value().info));
    }
    const Result<PairingStatus> status = link.AwaitStatus(context.clock);
    if (!status.ok()) {
        return Fail(context, options, "status", status.failure());
    }
    PairingView tracker;
    const ShownStatus view = tracker.Apply(status.value());
    JsonObject json;
    json.Text("command", "status").Text("device", link.path());
    AddStatus(json, view);
    Emit(context, options, "Device:   " + TerminalText(link.path()) + "\n" + StatusTable(view), json);
    return ToInt(ExitCode::Ok);
}

}  // namespace lunafer::cli
