#pragma once

#include "cli/dongle_link.h"
#include "cli/failure.h"
#include "cli/run_command.h"

namespace lunafer::cli {

// Opens the dongle and identifies it, as the window does on connecting.
struct Connection {
    DongleLink link;
    DongleInfo info;
};
Result<Connection> Connect(const Options& options, Context& context);

// The failure of a command that needs the status but meets firmware that does not report it.
Failure NoStatusFailure(const DongleInfo& info);

}  // namespace lunafer::cli
