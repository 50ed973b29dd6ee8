#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/report/station_report.h"

namespace lunafer::cli {

// Where `lunaferctl report` reads a station's records: its log file (LogFileSource) or the
// database (cli/postgresql/).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // Hands each record of `period` to `each` (a source may hand others too: the builder takes
    // only the period's); why the records cannot be read, otherwise.
    virtual std::optional<std::string> Read(const ReportPeriod& period,
                                            const std::function<void(const ReportRecord&)>& each) = 0;
    // What was passed over while reading (lines that are not records), to say on standard error.
    virtual std::optional<std::string> Notice() const { return std::nullopt; }
};

}  // namespace lunafer::cli
