#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lunafer::cli {

// The file where a database's records wait until their insert has committed, one line each
// (app/cli/spool_file_posix.cpp). Lines are appended whole and synced, as the log's records are;
// the writer reads them from the front, and empties the file once each has been sent. One
// station at a time holds it.
class SpoolFile {
public:
    struct Line {
        std::string text;    // without its line end
        std::uint64_t next;  // where the next line starts
    };

    virtual ~SpoolFile() = default;
    // Appends `line`, which ends in a line end, in one write, synced before it returns.
    virtual std::optional<std::string> Append(std::string_view line) = 0;
    // The line that starts at `offset`, or none at the end. Safe while another thread appends.
    virtual std::variant<std::optional<Line>, std::string> Read(std::uint64_t offset) = 0;
    // Empties the file, synced.
    virtual std::optional<std::string> Clear() = 0;
};

}  // namespace lunafer::cli
