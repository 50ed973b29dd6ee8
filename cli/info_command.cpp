#include "cli/command_set.h"
#include "cli/connection.h"
#include "cli/output.h"
#include "text/shown_text.h"

namespace lunafer::cli {

int RunInfo(const Options& options, Context& context) {
    Result<Connection> connection = Connect(options, context);
    if (!connection.ok()) {
        return Fail(context, options, "info", connection.failure());
    }
    const DongleInfo& info = connection.value().info;
    const std::string& path = connection.value().link.path();
    if (!info.text2) {
        return Fail(context, options, "info",
                    {ExitCode::TimedOut, "The dongle at '" + TerminalText(path) +
                                             "' sent only the first of its two identification texts. Unplug it, plug "
                                             "it in again and try again."});
    }
    const auto yesNo = [](bool value) { return value ? std::string("yes") : std::string("no"); };
    const std::string text = "Device:          " + TerminalText(path) + "\n" +
                             "Identification:  " + TerminalText(info.text1) + "\n" + "                 " +
                             TerminalText(*info.text2) + "\n" + "Status polling:  " + yesNo(info.flags.statusPolling) +
                             "\n" + "Address change:  " + yesNo(info.flags.addressChange) + "\n";
    JsonObject json;
    json.Text("command", "info")
        .Text("device", path)
        .Text("info1", info.text1)
        .Text("info2", *info.text2)
        .Bool("status_polling", info.flags.statusPolling)
        .Bool("address_change", info.flags.addressChange);
    Emit(context, options, text, json);
    return ToInt(ExitCode::Ok);
}

}  // namespace lunafer::cli
