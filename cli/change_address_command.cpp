#include "cli/command_set.h"
#include "cli/connection.h"
#include "cli/output.h"
#include "protocol/requests.h"
#include "text/shown_text.h"
#include "ui/texts.h"

namespace lunafer::cli {

int RunChangeAddress(const Options& options, Context& context) {
    Result<Connection> connection = Connect(options, context);
    if (!connection.ok()) {
        return Fail(context, options, "change-address", connection.failure());
    }
    DongleLink& link = connection.value().link;
    if (!connection.value().info.flags.addressChange) {
        return Fail(context, options, "change-address",
                    {ExitCode::Unsupported, std::string(texts::OLDER_VERSIONS_NOT_SUPPORTED)});
    }
    if (!link.Send(BuildChangePairAddrRequest())) {
        return Fail(context, options, "change-address", link.SendFailure("change-address"));
    }
    JsonObject json;
    json.Text("command", "change-address").Text("device", link.path()).Bool("sent", true);
    Emit(context, options,
         "Sent the change-address command to " + TerminalText(link.path()) +
             ".\nRun 'lunaferctl status' to see the new addresses.\n",
         json);
    return ToInt(ExitCode::Ok);
}

}  // namespace lunafer::cli
