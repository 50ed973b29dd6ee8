#pragma once

#include <memory>
#include <string>
#include <variant>

#include "cli/log_file.h"

namespace lunafer::cli {

// Opens (or creates) the station's log for appending; why it cannot be, otherwise.
std::variant<std::unique_ptr<LogFile>, std::string> OpenLogFile(const std::string& path);

}  // namespace lunafer::cli
