#pragma once

#include <memory>
#include <string>
#include <variant>

#include "cli/station/spool_file.h"

namespace lunafer::cli {

struct OpenedSpool {
    std::unique_ptr<SpoolFile> file;
    // Its last line had no line end (the station stopped mid-write): it went to PATH.unended.
    bool movedUnendedLine = false;
};

// Opens (or makes, with its folder, for this user only) the spool `path` and locks it for this
// station; why not, otherwise: another station holds it, or the file cannot be had.
std::variant<OpenedSpool, std::string> OpenSpoolFile(const std::string& path);

}  // namespace lunafer::cli
