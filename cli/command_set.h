#pragma once

#include "cli/commands.h"

// One function per command; RunCommand picks among them.
namespace lunafer::cli {

int RunList(const Options& options, Context& context);
int RunInfo(const Options& options, Context& context);
int RunStatus(const Options& options, Context& context);
int RunWatch(const Options& options, Context& context);
int RunPair(const Options& options, Context& context);
int RunChangeAddress(const Options& options, Context& context);

// Opens the dongle and identifies it, as the window does on connecting.
struct Connection {
    DongleLink link;
    DongleInfo info;
};
Result<Connection> Connect(const Options& options, Context& context);

// The failure of a command that needs the status but meets firmware that does not report it.
Failure NoStatusFailure(const DongleInfo& info);

}  // namespace lunafer::cli
