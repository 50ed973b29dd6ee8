#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lunafer::cli {

// The station's log file, opened for appending. The platform writes each record with one write
// and makes it durable before Append returns, so a crash or a power cut loses at most the record in
// flight, and a record that could not be written whole is taken back out.
class LogFile {
public:
    virtual ~LogFile() = default;
    // True when the file held nothing when it was opened: a CSV log then gets its header first.
    virtual bool WasEmpty() const = 0;
    // Appends `record`; why it could not, otherwise.
    virtual std::optional<std::string> Append(std::string_view record) = 0;
};

// A log whose last line has no line end (a record cut short by a power cut, or a whole one that
// an editor saved without one) cannot take the next record after it. Opening the log moves that
// line, ended, to the end of this file next to the log, so that nothing of it is lost and the log
// holds whole lines only.
std::string UnendedLinePath(std::string_view logPath);

// What the station says on standard error when opening the log moved such a line.
std::string UnendedLineNotice(std::string_view logPath);

}  // namespace lunafer::cli
