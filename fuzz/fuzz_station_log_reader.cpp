// What lunaferctl reads back of its own files, which anyone may have edited: a log's lines for
// the report (CSV and JSON lines) and the spool's lines. Nothing crashes; a JSON object's texts
// are UTF-8; a spool line that reads as a row is written again as a line that reads as the same
// row, with no NUL in any value (the database takes none).
#include <cstdlib>

#include "cli/json_reader.h"
#include "cli/report/log_file_source.h"
#include "cli/station/database_row.h"
#include "fuzz/utf8_check.h"

using namespace lunafer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (const auto members = cli::ReadFlatJsonObject(line)) {
        for (const auto& [key, value] : *members) {
            if (!fuzz::IsUtf8(key) || !fuzz::IsUtf8(value.text)) {
                std::abort();
            }
        }
    }
    for (const cli::LogFormat format : {cli::LogFormat::Csv, cli::LogFormat::JsonLines}) {
        if (const auto record = cli::ReportRecordOfLine(line, format, "s")) {
            if (record->ms < 0 || record->station != "s") {
                std::abort();
            }
        }
    }
    const auto row = cli::RowOfSpoolLine(line);
    if (const auto* read = std::get_if<cli::DatabaseRow>(&row)) {
        std::string again = cli::SpoolLine(*read);
        again.pop_back();
        const auto reread = cli::RowOfSpoolLine(again);
        if (!std::holds_alternative<cli::DatabaseRow>(reread) || std::get<cli::DatabaseRow>(reread) != *read) {
            std::abort();
        }
        for (const auto& value : read->values) {
            if (value && value->find('\0') != std::string::npos) {
                std::abort();
            }
        }
    }
    return 0;
}
