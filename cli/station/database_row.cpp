#include "cli/station/database_row.h"

#include <algorithm>

#include "cli/json_object.h"
#include "cli/json_reader.h"

namespace lunafer::cli {
namespace {

std::size_t ColumnIndex(std::string_view column) {
    return static_cast<std::size_t>(std::find(ROW_COLUMNS.begin(), ROW_COLUMNS.end(), column) - ROW_COLUMNS.begin());
}

std::optional<std::string> TextOrNull(bool present, std::string_view bytes) {
    return present ? std::optional<std::string>(CsvText(bytes)) : std::nullopt;
}

bool IsRecordId(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::optional<std::string>& DatabaseRow::operator[](std::string_view column) const {
    return values.at(ColumnIndex(column));
}

std::string RecordIdText(RecordIdBytes bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(HEX[bytes[i] >> 4]);
        text.push_back(HEX[bytes[i] & 0x0F]);
    }
    return text;
}

DatabaseRow RowOf(const StationRecord& record, std::string_view station, std::string_view recordId) {
    const SessionOutcome& outcome = record.outcome;
    const bool info = outcome.info.has_value();
    const bool status = outcome.status.has_value();
    DatabaseRow row;
    row.values = {
        std::string(recordId),
        std::string(station),
        record.time,
        CsvText(record.path),
        TextOrNull(info, info ? outcome.info->text1 : ""),
        TextOrNull(info && outcome.info->text2, info && outcome.info->text2 ? *outcome.info->text2 : ""),
        std::string(StationResultName(outcome.result)),
        TextOrNull(status, status ? outcome.status->dongle.par1 : ""),
        TextOrNull(status, status ? outcome.status->dongle.par2 : ""),
        TextOrNull(status, status ? outcome.status->keyboard.par1 : ""),
        TextOrNull(status, status ? outcome.status->keyboard.par2 : ""),
        SecondsText(outcome.elapsedMs),
        TextOrNull(!outcome.detail.empty(), outcome.detail),
    };
    return row;
}

std::string SpoolLine(const DatabaseRow& row) {
    JsonObject json;
    for (std::size_t i = 0; i < ROW_COLUMNS.size(); ++i) {
        row.values[i] ? json.Text(ROW_COLUMNS[i], *row.values[i]) : json.Null(ROW_COLUMNS[i]);
    }
    return json.str() + "\n";
}

std::variant<DatabaseRow, std::string> RowOfSpoolLine(std::string_view line) {
    const std::optional<JsonMembers> members = ReadFlatJsonObject(line);
    if (!members) {
        return std::string("not a JSON object of texts");
    }
    if (members->size() != ROW_COLUMNS.size()) {
        return "it has " + std::to_string(members->size()) + " fields, not " + std::to_string(ROW_COLUMNS.size());
    }
    DatabaseRow row;
    for (std::size_t i = 0; i < ROW_COLUMNS.size(); ++i) {
        const JsonValue* value = FindMember(*members, ROW_COLUMNS[i]);
        if (value == nullptr || (value->kind != JsonValue::Kind::Text && value->kind != JsonValue::Kind::Null)) {
            return "no text or null for " + std::string(ROW_COLUMNS[i]);
        }
        if (value->kind == JsonValue::Kind::Text) {
            if (value->text.find('\0') != std::string::npos) {
                return std::string(ROW_COLUMNS[i]) + " holds a NUL";
            }
            row.values[i] = value->text;
        }
    }
    const auto text = [&row](std::string_view column) -> std::string_view {
        return row[column] ? std::string_view(*row[column]) : std::string_view();
    };
    const bool timeOk = row["time"] && text("time").size() == 20 && ParseIsoUtcTime(text("time"));
    if (!row["record_id"] || !IsRecordId(text("record_id"))) {
        return std::string("its record_id is not a record id");
    }
    if (!row["station"] || !row["path"]) {
        return std::string("it has no station or no path");
    }
    if (!timeOk || !row["seconds"] || !MillisecondsOf(text("seconds")) || !row["outcome"] ||
        !StationResultOfName(text("outcome"))) {
        return std::string("its time, outcome or seconds cannot be read");
    }
    return row;
}

}  // namespace lunafer::cli
