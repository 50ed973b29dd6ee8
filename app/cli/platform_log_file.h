#pragma once

#include <memory>
#include <string>
#include <variant>

#include "cli/station/log_file.h"

namespace lunafer::cli {

struct OpenedLog {
    std::unique_ptr<LogFile> file;
    // Its last line had no line end: it went to UnendedLinePath(path).
    bool movedUnendedLine = false;
};

// Opens (or creates) the station's log for appending; why it cannot be, otherwise.
std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path);

}  // namespace lunafer::cli
