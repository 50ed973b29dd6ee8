#pragma once

#include "cli/console.h"
#include "cli/options.h"
#include "cli/report/record_source.h"

namespace lunafer::cli {

// `lunaferctl report`: reads the records from `source` and prints them per station and hour (or
// for --since/--until), as a table or with --json as JSON lines. Returns the exit code.
int RunReport(const Options& options, Console& console, RecordSource& source);

}  // namespace lunafer::cli
