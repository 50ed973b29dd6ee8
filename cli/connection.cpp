#include "cli/connection.h"

#include <utility>

#include "text/shown_text.h"

namespace lunafer::cli {

Result<Connection> Connect(const Options& options, Context& context) {
    Result<DongleLink> link = OpenDongle(context.hid, options.device);
    if (!link.ok()) {
        return link.failure();
    }
    Result<DongleInfo> info = link.value().QueryInfo(context.deviceText);
    if (!info.ok()) {
        return info.failure();
    }
    return Connection{std::move(link.value()), std::move(info.value())};
}

Failure NoStatusFailure(const DongleInfo& info) {
    return {ExitCode::Unsupported, "This dongle's firmware does not report its pairing status (it identifies as '" +
                                       TerminalText(info.text1) + "'). A dongle with newer firmware is needed."};
}

}  // namespace lunafer::cli
