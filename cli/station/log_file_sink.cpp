#include "cli/station/log_file_sink.h"

#include "text/shown_text.h"

namespace lunafer::cli {

std::optional<std::string> LogFileSink::Begin() {
    if (format_ == Format::Csv) {
        return log_.AppendIfEmpty(CsvHeader());
    }
    return std::nullopt;
}

std::optional<std::string> LogFileSink::Put(const StationRecord& record) {
    return log_.Append(KeptLine(record));
}

std::string LogFileSink::KeptLine(const StationRecord& record) {
    return format_ == Format::JsonLines ? JsonRecord(record) : CsvRecord(record);
}

std::string LogFileSink::Name() const {
    return "the log " + ShownArgument(path_);
}

}  // namespace lunafer::cli
