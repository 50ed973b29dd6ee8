#include "cli/report/station_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli/json_object.h"
#include "cli/station/station_record.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

constexpr std::int64_t HOUR_S = 3600;

std::int64_t HourOf(std::int64_t timeS) {
    return (timeS >= 0 ? timeS : timeS - (HOUR_S - 1)) / HOUR_S * HOUR_S;
}

std::optional<std::int64_t> Median(std::vector<std::int64_t> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values[middle];
    }
    return (values[middle - 1] + values[middle] + 1) / 2;
}

std::optional<std::int64_t> YieldPerMille(const StationCounts& counts) {
    const std::int64_t attempts = counts.Total() - counts.interrupted;
    if (attempts <= 0) {
        return std::nullopt;
    }
    return (std::int64_t{counts.paired} * 2000 + attempts) / (2 * attempts);
}

std::string Percent(std::int64_t perMille) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%lld %%", static_cast<long long>(perMille / 10),
                  static_cast<long long>(perMille % 10));
    return buffer;
}

// Width in characters: a UTF-8 continuation byte takes no column of its own.
std::size_t Columns(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Left(std::string text, std::size_t width) {
    text.append(width > Columns(text) ? width - Columns(text) : 0, ' ');
    return text;
}

std::string Right(const std::string& text, std::size_t width) {
    return std::string(width > Columns(text) ? width - Columns(text) : 0, ' ') + text;
}

}  // namespace

bool ReportPeriod::Holds(const ReportRecord& record) const {
    return (!sinceS || record.timeS >= *sinceS) && (!untilS || record.timeS < *untilS) &&
           (!station || record.station == *station);
}

void ReportBuilder::Add(const ReportRecord& record) {
    if (!period_.Holds(record)) {
        return;
    }
    Group& group = groups_[{record.station, period_.PerHour() ? HourOf(record.timeS) : 0}];
    group.counts.Add(record.result);
    if (record.result == StationResult::Paired) {
        group.pairedMs.push_back(record.ms);
    }
}

std::vector<ReportRow> ReportBuilder::Rows() const {
    std::vector<ReportRow> rows;
    for (const auto& [key, group] : groups_) {
        ReportRow row;
        row.station = key.first;
        if (period_.PerHour()) {
            row.fromS = key.second;
            row.untilS = key.second + HOUR_S;
        } else {
            row.fromS = period_.sinceS;
            row.untilS = period_.untilS;
        }
        row.counts = group.counts;
        row.yieldPerMille = YieldPerMille(group.counts);
        row.medianMs = Median(group.pairedMs);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string ReportText(const std::vector<ReportRow>& rows) {
    if (rows.empty()) {
        return "No records.\n";
    }
    constexpr std::size_t COLUMNS = 11;
    const std::array<std::string, COLUMNS> header = {"STATION",     "FROM (UTC)", "UNTIL (UTC)", "PAIRED",
                                                     "FAILED",      "TIMED OUT",  "PULLED OUT",  "ERRORS",
                                                     "INTERRUPTED", "YIELD",      "MEDIAN"};
    const auto time = [](const std::optional<std::int64_t>& s) { return s ? IsoUtcTime(*s * 1000) : std::string("-"); };
    std::vector<std::array<std::string, COLUMNS>> lines = {header};
    for (const ReportRow& row : rows) {
        const StationCounts& c = row.counts;
        lines.push_back({
            TerminalText(row.station),
            time(row.fromS),
            time(row.untilS),
            std::to_string(c.paired),
            std::to_string(c.failed),
            std::to_string(c.timedOut),
            std::to_string(c.pulledOut),
            std::to_string(c.errors),
            std::to_string(c.interrupted),
            row.yieldPerMille ? Percent(*row.yieldPerMille) : std::string("-"),
            row.medianMs ? SecondsText(*row.medianMs) + " s" : std::string("-"),
        });
    }
    std::array<std::size_t, COLUMNS> widths{};
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < COLUMNS; ++i) {
            widths[i] = std::max(widths[i], Columns(line[i]));
        }
    }
    // The station and the times to the left, the figures to the right.
    std::string text;
    for (const auto& line : lines) {
        std::string out;
        for (std::size_t i = 0; i < COLUMNS; ++i) {
            out += (i == 0 ? "" : "  ") + (i < 3 ? Left(line[i], widths[i]) : Right(line[i], widths[i]));
        }
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        text += out + "\n";
    }
    return text;
}

std::string ReportJsonLines(const std::vector<ReportRow>& rows) {
    std::string text;
    for (const ReportRow& row : rows) {
        JsonObject json;
        json.Text("station", row.station);
        row.fromS ? json.Text("from", IsoUtcTime(*row.fromS * 1000)) : json.Null("from");
        row.untilS ? json.Text("until", IsoUtcTime(*row.untilS * 1000)) : json.Null("until");
        json.Number("paired", row.counts.paired)
            .Number("failed", row.counts.failed)
            .Number("timed_out", row.counts.timedOut)
            .Number("pulled_out", row.counts.pulledOut)
            .Number("errors", row.counts.errors)
            .Number("interrupted", row.counts.interrupted);
        row.yieldPerMille ? json.Thousandths("yield", *row.yieldPerMille) : json.Null("yield");
        row.medianMs ? json.Thousandths("median_seconds", *row.medianMs) : json.Null("median_seconds");
        text += json.str() + "\n";
    }
    return text;
}

}  // namespace lunafer::cli
