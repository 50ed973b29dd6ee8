#pragma once

#include "cli/run_command.h"

// One function per command; RunCommand picks among them.
namespace lunafer::cli {

int RunList(const Options& options, Context& context);
int RunInfo(const Options& options, Context& context);
int RunStatus(const Options& options, Context& context);
int RunWatch(const Options& options, Context& context);
int RunPair(const Options& options, Context& context);
int RunChangeAddress(const Options& options, Context& context);

}  // namespace lunafer::cli
