#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/station/spool_file.h"

namespace lunafer::cli {

struct OpenedSpool {
    std::unique_ptr<SpoolFile> file;
    // Its last line had no line end (the station stopped mid-write): the file it went to, as the
    // log's open keeps such a line (UnendedLinePath).
    std::optional<std::string> unendedLineKeptIn;
};

// Opens (or makes, with its folder, for this user only) the spool `path` and locks it for this
// station; why not, otherwise: another station holds it, or the file cannot be had. Its appends
// are the log's own (OpenLogFile): whole lines, synced, a line cut short kept aside.
std::variant<OpenedSpool, std::string> OpenSpoolFile(const std::string& path);

}  // namespace lunafer::cli
