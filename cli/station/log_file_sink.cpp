#include "cli/station/log_file_sink.h"

#include "text/shown_text.h"

namespace lunafer::cli {

std::optional<std::string> LogFileSink::Begin() {
    if (format_ == Format::Csv && log_.WasEmpty()) {
        return log_.Append(CsvHeader());
    }
    return std::nullopt;
}

std::optional<std::string> LogFileSink::Put(const StationRecord& record) {
    return log_.Append(format_ == Format::JsonLines ? JsonRecord(record) : CsvRecord(record));
}

std::string LogFileSink::Name() const {
    return "the log " + ShownArgument(path_);
}

}  // namespace lunafer::cli
