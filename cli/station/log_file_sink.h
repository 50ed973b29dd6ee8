#pragma once

#include <string>

#include "cli/station/log_file.h"
#include "cli/station/record_sink.h"

namespace lunafer::cli {

// The records in the station's log file: CSV with a header when the file was empty, or JSON lines.
class LogFileSink final : public RecordSink {
public:
    enum class Format { Csv, JsonLines };
    // `path` as --log gave it, for the messages.
    LogFileSink(LogFile& log, std::string path, Format format) : log_(log), path_(std::move(path)), format_(format) {}

    std::optional<std::string> Begin() override;
    std::optional<std::string> Put(const StationRecord& record) override;
    std::string Name() const override;
    std::string KeptLine(const StationRecord& record) override;

private:
    LogFile& log_;
    std::string path_;
    Format format_;
};

}  // namespace lunafer::cli
