#include "app/cli/run_report.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/cli/platform_database.h"
#include "cli/log_target.h"
#include "cli/platform/host_name.h"
#include "cli/report/log_file_source.h"
#include "cli/report/report_command.h"
#include "text/shown_text.h"

namespace lunafer::cli {

int RunReportCommand(const Options& options, Console& console) {
    const auto target = ReadLogTarget(*options.logPath);  // the options were read through it
    const LogTarget* to = std::get_if<LogTarget>(&target);
    if (to != nullptr && to->kind == LogTarget::Kind::Database) {
        auto source = OpenPlatformRecordSource(to->conninfo);
        if (const auto* error = std::get_if<std::string>(&source)) {
            console.Err("lunaferctl: " + *error + "\n");
            return ToInt(ExitCode::Usage);
        }
        return RunReport(options, console, *std::get<std::unique_ptr<RecordSource>>(source));
    }
    const std::string shown = ShownArgument(*options.logPath);
    // The path as UTF-8, as the log's own files take it.
    const std::u8string utf8(options.logPath->begin(), options.logPath->end());
    std::ifstream in(std::filesystem::path(utf8), std::ios::binary);
    if (!in) {
        console.Err("lunaferctl: Cannot make the report: the log " + shown +
                    " cannot be opened: " + std::strerror(errno) + ".\n");
        return ToInt(ExitCode::LogFailed);
    }
    LogFileSource source(in, "the log " + shown, options.stationName.value_or(HostName()));
    return RunReport(options, console, source);
}

}  // namespace lunafer::cli
