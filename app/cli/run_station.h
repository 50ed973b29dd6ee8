#pragma once

#include "cli/console.h"
#include "cli/options.h"

namespace lunafer::cli {

// Composes the station: the log file, the machine's (or the virtual) dongles and device events,
// one thread per dongle, the real clock. Returns the exit code.
int RunStationCommand(const Options& options, Console& console);

}  // namespace lunafer::cli
