#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/station/log_file.h"

namespace lunafer::cli {

struct OpenedLog {
    std::unique_ptr<LogFile> file;
    // Its last line had no line end: the file it went to (UnendedLinePath).
    std::optional<std::string> unendedLineKeptIn;
};

// Opens (or creates) an append-only file of lines, such as the station's log; why it cannot be,
// otherwise. A last line without a line end is moved out first (UnendedLinePath), under the lock.
// On Linux it refuses what a name planted in a shared folder (/tmp) would make it write: a symbolic
// link on the way that neither the user nor the folder's owner made, and there an existing file
// that is neither's or that has other names (trusted_path.h). Only the user's own regular file is
// ever cut; a pipe, a terminal or standard output's file never is.
std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path);

// The one byte that every writer of a log locks around its check of the end and its append: far
// past any log's end, so that a reader is never kept out (Windows' byte locks are mandatory), and
// the same on every platform.
inline constexpr std::uint64_t LOG_LOCK_OFFSET = std::uint64_t{1} << 62;

}  // namespace lunafer::cli
