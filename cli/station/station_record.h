#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/station/dongle_session.h"
#include "cli/utc_time.h"

namespace lunafer::cli {

// One outcome at the station, as the log and the output give it.
struct StationRecord {
    std::string time;  // UTC, ISO 8601
    std::string path;
    SessionOutcome outcome;
};

// A device text or path as a CSV field holds it, before the quoting: as on a terminal
// (TerminalText: valid UTF-8, control characters escaped, so never a NUL or a line end), with a
// leading ' where a spreadsheet would read a formula (ReadAsFormula). The database's rows hold
// the same.
std::string CsvText(std::string_view bytes);
// "0.801" for 801 ms: the records' seconds.
std::string SecondsText(std::int64_t ms);
// The milliseconds of such a text ("0.801", also "5" or "5.0", as a JSON number may be written);
// none for anything else.
std::optional<std::int64_t> MillisecondsOf(std::string_view seconds);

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

}  // namespace lunafer::cli
