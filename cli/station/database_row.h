#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/station/station_record.h"

namespace lunafer::cli {

// The columns of a station's row in the database, in the order the insert gives them: the CSV
// record's fields, with the station's name and the record's id before them.
inline constexpr std::array<std::string_view, 13> ROW_COLUMNS = {
    "record_id",   "station",     "time",          "path",          "info1",   "info2", "outcome",
    "dongle_par1", "dongle_par2", "keyboard_par1", "keyboard_par2", "seconds", "detail"};

// One outcome as the database stores it. Each value is a text (UTF-8 without NUL, as the CSV field
// holds it) or null where the JSON record has null; time, seconds and record_id as the database
// reads them ("2026-12-16T04:41:07Z", "0.801", a UUID).
struct DatabaseRow {
    std::array<std::optional<std::string>, ROW_COLUMNS.size()> values;

    const std::optional<std::string>& operator[](std::string_view column) const;
    friend bool operator==(const DatabaseRow&, const DatabaseRow&) = default;
};

// 16 random bytes; a record's id is made of them.
using RecordIdBytes = std::array<std::uint8_t, 16>;
// The bytes as a version-4 UUID ("1b4e28ba-2fa1-41d2-883f-0016d3cca427"): the record's unique key.
std::string RecordIdText(RecordIdBytes bytes);

DatabaseRow RowOf(const StationRecord& record, std::string_view station, std::string_view recordId);

// The row as one spool line: a JSON object of the columns, ended.
std::string SpoolLine(const DatabaseRow& row);
// A spool line (without its line end) back as its row; why not, otherwise.
std::variant<DatabaseRow, std::string> RowOfSpoolLine(std::string_view line);

}  // namespace lunafer::cli
