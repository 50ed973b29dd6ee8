#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lunafer::cli {

// An append-only file of whole lines: the station's log (and any file of records that must
// survive a crash as it does). The platform writes each record with one write under the file's
// lock and makes it durable before Append returns, so a crash or a power cut loses at most the
// record in flight, a record that could not be written whole is taken back out, and any number of
// stations may append to one file.
class LogFile {
public:
    virtual ~LogFile() = default;
    // Appends `header` if the file holds nothing, checked and written under the lock, so that of
    // several stations starting on one new file only one writes it. A pipe never gets it.
    virtual std::optional<std::string> AppendIfEmpty(std::string_view header) = 0;
    // Appends `record`; why it could not, otherwise.
    virtual std::optional<std::string> Append(std::string_view record) = 0;
};

// A log whose last line has no line end (a record cut short by a power cut, or a whole one that
// an editor saved without one) cannot take the next record after it. Opening the log moves that
// line, ended, to a new file next to the log, so that nothing of it is lost and the log holds
// whole lines only: LOG.unended, or LOG.unended.2 up to LOG.unended.99 where those are taken.
std::string UnendedLinePath(std::string_view logPath, int number = 1);
inline constexpr int MAX_UNENDED_LINE_FILES = 99;

// What the station says on standard error when opening the log moved such a line to `keptIn`.
std::string UnendedLineNotice(std::string_view logPath, std::string_view keptIn);

}  // namespace lunafer::cli
