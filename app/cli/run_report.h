#pragma once

#include "cli/console.h"
#include "cli/options.h"

namespace lunafer::cli {

// Composes `lunaferctl report`: the log file, or this build's database, as the records' source.
int RunReportCommand(const Options& options, Console& console);

}  // namespace lunafer::cli
