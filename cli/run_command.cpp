#include "cli/run_command.h"

#include "cli/command_set.h"

namespace lunafer::cli {

int RunCommand(const Options& options, Context& context) {
    switch (options.command) {
        case Command::List:
            return RunList(options, context);
        case Command::Info:
            return RunInfo(options, context);
        case Command::Status:
            return RunStatus(options, context);
        case Command::Watch:
            return RunWatch(options, context);
        case Command::Pair:
            return RunPair(options, context);
        case Command::ChangeAddress:
            return RunChangeAddress(options, context);
        case Command::Station:
        case Command::Report:
            // The station needs device events and a log, the report a log: app/cli starts them.
            context.console.Err("lunaferctl: this command is not available in this build.\n");
            return ToInt(ExitCode::Usage);
        case Command::Help:
            context.console.Out(HelpText());
            return ToInt(ExitCode::Ok);
        case Command::Version:
            context.console.Out(VersionText());
            return ToInt(ExitCode::Ok);
    }
    return ToInt(ExitCode::Usage);
}

}  // namespace lunafer::cli
