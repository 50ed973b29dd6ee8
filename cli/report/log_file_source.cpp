#include "cli/report/log_file_source.h"

#include <vector>

#include "cli/json_reader.h"
#include "cli/station/station_record.h"

namespace lunafer::cli {
namespace {

constexpr std::size_t CSV_FIELDS = 11;
constexpr std::size_t TIME_FIELD = 0;
constexpr std::size_t OUTCOME_FIELD = 4;
constexpr std::size_t SECONDS_FIELD = 9;

// The fields of one CSV line (RFC 4180 quoting); none when its quotes do not close.
std::optional<std::vector<std::string>> CsvFields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back().push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return quoted ? std::nullopt : std::optional<std::vector<std::string>>(std::move(fields));
}

std::optional<ReportRecord> Record(std::string_view station, std::string_view time, std::string_view outcome,
                                   std::string_view seconds) {
    const std::optional<std::int64_t> timeS = time.size() == 20 ? ParseIsoUtcTime(time) : std::nullopt;
    const std::optional<StationResult> result = StationResultOfName(outcome);
    const std::optional<std::int64_t> ms = MillisecondsOf(seconds);
    if (!timeS || !result || !ms) {
        return std::nullopt;
    }
    return ReportRecord{std::string(station), *timeS, *result, *ms};
}

// Reads one line of at most MAX_LOG_LINE bytes; a longer one is read through and comes back
// empty with `tooLong` set. False at the end of the input.
bool NextLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n') {
            return true;
        }
        if (line.size() < MAX_LOG_LINE) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    return any;
}

}  // namespace

std::optional<LogFormat> LogFormatOf(std::string_view firstLine) {
    if (firstLine.ends_with('\r')) {
        firstLine.remove_suffix(1);
    }
    if (std::string(firstLine) + "\n" == CsvHeader()) {
        return LogFormat::Csv;
    }
    if (firstLine.starts_with('{')) {
        return LogFormat::JsonLines;
    }
    return std::nullopt;
}

std::optional<ReportRecord> ReportRecordOfLine(std::string_view line, LogFormat format, std::string_view station) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (format == LogFormat::Csv) {
        const std::optional<std::vector<std::string>> fields = CsvFields(line);
        if (!fields || fields->size() != CSV_FIELDS) {
            return std::nullopt;
        }
        return Record(station, (*fields)[TIME_FIELD], (*fields)[OUTCOME_FIELD], (*fields)[SECONDS_FIELD]);
    }
    const std::optional<JsonMembers> members = ReadFlatJsonObject(line);
    if (!members) {
        return std::nullopt;
    }
    const JsonValue* time = FindMember(*members, "time");
    const JsonValue* outcome = FindMember(*members, "outcome");
    const JsonValue* seconds = FindMember(*members, "seconds");
    if (time == nullptr || outcome == nullptr || seconds == nullptr || time->kind != JsonValue::Kind::Text ||
        outcome->kind != JsonValue::Kind::Text || seconds->kind != JsonValue::Kind::Number) {
        return std::nullopt;
    }
    return Record(station, time->text, outcome->text, seconds->text);
}

std::optional<std::string> LogFileSource::Read(const ReportPeriod& /*period*/,
                                               const std::function<void(const ReportRecord&)>& each) {
    std::string line;
    bool tooLong = false;
    std::optional<LogFormat> format;
    for (std::size_t number = 1; NextLine(in_, line, tooLong); ++number) {
        if (line.empty() && !tooLong) {
            continue;
        }
        if (!format) {
            format = tooLong ? std::nullopt : LogFormatOf(line);
            if (!format) {
                return "the file " + shownPath_ +
                       " is not a station's log: its first line is neither the CSV "
                       "header nor a JSON record";
            }
            if (*format == LogFormat::Csv) {
                continue;
            }
        }
        const std::optional<ReportRecord> record = tooLong ? std::nullopt : ReportRecordOfLine(line, *format, station_);
        if (record) {
            each(*record);
        } else if (skipped_++ == 0) {
            firstSkipped_ = number;
        }
    }
    if (in_.bad()) {
        return "the file " + shownPath_ + " could not be read to its end";
    }
    return std::nullopt;
}

std::optional<std::string> LogFileSource::Notice() const {
    if (skipped_ == 0) {
        return std::nullopt;
    }
    if (skipped_ == 1) {
        return "Line " + std::to_string(firstSkipped_) + " of " + shownPath_ +
               " is not a station's record: it is not in the report.";
    }
    return std::to_string(skipped_) + " lines of " + shownPath_ +
           " are not station records and are not in the report; the first is line " + std::to_string(firstSkipped_) +
           ".";
}

}  // namespace lunafer::cli
