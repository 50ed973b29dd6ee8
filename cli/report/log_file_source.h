#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "cli/report/record_source.h"

namespace lunafer::cli {

enum class LogFormat { Csv, JsonLines };

// The format of a station's log, from its first line: the CSV header, or a JSON object.
std::optional<LogFormat> LogFormatOf(std::string_view firstLine);
// A line of such a log as the report's record, of the log's station `station`; none for a line
// that is not a record.
std::optional<ReportRecord> ReportRecordOfLine(std::string_view line, LogFormat format, std::string_view station);

// A station's CSV or JSON-lines log (`lunaferctl station --log FILE`). The log names no station:
// its records are `station`'s (--station-name, or the host name, as the station that wrote it
// would name itself). Lines that are not records are passed over and counted.
class LogFileSource final : public RecordSource {
public:
    // `shownPath` names the file in messages.
    LogFileSource(std::istream& in, std::string shownPath, std::string station)
        : in_(in), shownPath_(std::move(shownPath)), station_(std::move(station)) {}

    std::optional<std::string> Read(const ReportPeriod& period,
                                    const std::function<void(const ReportRecord&)>& each) override;
    std::optional<std::string> Notice() const override;

private:
    std::istream& in_;
    std::string shownPath_;
    std::string station_;
    std::size_t skipped_ = 0;
    std::size_t firstSkipped_ = 0;  // its line number, from 1
};

// The longest line a log's reader takes; a longer one is passed over.
inline constexpr std::size_t MAX_LOG_LINE = 1 << 20;

}  // namespace lunafer::cli
