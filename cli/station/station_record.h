#pragma once

#include <cstdint>
#include <string>

#include "cli/station/dongle_session.h"

namespace lunafer::cli {

// One outcome at the station, as the log and the output give it.
struct StationRecord {
    std::string time;  // UTC, ISO 8601
    std::string path;
    SessionOutcome outcome;
};

// The CSV log's first line.
std::string CsvHeader();
// One CSV line (RFC 4180 quoting). Device texts are written as on a terminal (TerminalText), so a
// record is always one line and nothing in it reorders or hides the rest when the log is read in
// a terminal or an editor (the JSON-lines log keeps every character, as \uXXXX); a text that a
// spreadsheet would read as a formula gets a leading ' (see ReadAsFormula).
std::string CsvRecord(const StationRecord& record);
// One JSON line, ASCII, with the same fields.
std::string JsonRecord(const StationRecord& record);
// The line the station prints for an outcome.
std::string OutcomeLine(const StationRecord& record);

// "2026-12-16T04:41:07Z" for a time in milliseconds since 1970 (UTC).
std::string IsoUtcTime(std::int64_t unixMs);

}  // namespace lunafer::cli
