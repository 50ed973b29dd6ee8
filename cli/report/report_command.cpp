#include "cli/report/report_command.h"

namespace lunafer::cli {

int RunReport(const Options& options, Console& console, RecordSource& source) {
    const ReportPeriod period{options.sinceS, options.untilS, options.stationName};
    ReportBuilder builder(period);
    if (const std::optional<std::string> error =
            source.Read(period, [&builder](const ReportRecord& record) { builder.Add(record); })) {
        console.Err("lunaferctl: Cannot make the report: " + *error + ".\n");
        return ToInt(ExitCode::LogFailed);
    }
    if (const std::optional<std::string> notice = source.Notice()) {
        console.Err("lunaferctl: " + *notice + "\n");
    }
    const std::vector<ReportRow> rows = builder.Rows();
    console.Out(options.json ? ReportJsonLines(rows) : ReportText(rows));
    return ToInt(ExitCode::Ok);
}

}  // namespace lunafer::cli
