#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/dongle_session.h"
#include "cli/station/station_board.h"

namespace lunafer::cli {

// What the report takes of one record, from a log file or from the database alike.
struct ReportRecord {
    std::string station;
    std::int64_t timeS = 0;  // seconds since 1970 (UTC)
    StationResult result = StationResult::Error;
    std::int64_t ms = 0;  // how long the turn took
};

// Which records, and how they are grouped: per station and per hour (UTC), or with --since or
// --until one row per station for that period.
struct ReportPeriod {
    std::optional<std::int64_t> sinceS;
    std::optional<std::int64_t> untilS;
    std::optional<std::string> station;  // only this station's records
    bool PerHour() const { return !sinceS && !untilS; }
    bool Holds(const ReportRecord& record) const;
};

struct ReportRow {
    std::string station;
    std::optional<std::int64_t> fromS;   // none: from the first record
    std::optional<std::int64_t> untilS;  // none: to the last
    StationCounts counts;
    // Paired out of every outcome but interrupted, in thousandths rounded to the nearest; none
    // when there was none.
    std::optional<std::int64_t> yieldPerMille;
    // The median time to pair of the paired ones (of an even count, the mean of the middle two,
    // rounded up at a half); none when none paired.
    std::optional<std::int64_t> medianMs;
    friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

// Gathers the records into rows, ordered by station and then by time. Rows come out the same
// for the same records in any order.
class ReportBuilder {
public:
    explicit ReportBuilder(ReportPeriod period) : period_(std::move(period)) {}
    void Add(const ReportRecord& record);
    std::vector<ReportRow> Rows() const;

private:
    struct Group {
        StationCounts counts;
        std::vector<std::int64_t> pairedMs;
    };
    ReportPeriod period_;
    std::map<std::pair<std::string, std::int64_t>, Group> groups_;  // by station, then the hour's start
};

// The report as a table for a terminal, its last line ended; "No records." when there are none.
std::string ReportText(const std::vector<ReportRow>& rows);
// One JSON object per row, each ended.
std::string ReportJsonLines(const std::vector<ReportRow>& rows);

}  // namespace lunafer::cli
