#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// What making one side file came to: made; its name taken already (the next is tried); or failed,
// and why.
struct SideFileAttempt {
    enum class Result { Made, Taken, Failed } result = Result::Made;
    std::string why;
};
// Makes the first side file of LOG.unended, LOG.unended.2, ... that `make` (the platform's create,
// which never opens one that exists, and keeps the name it made) makes anew; why none could be
// had, otherwise, for the message "its last line has no line end, and ...".
std::optional<std::string> MakeSideFile(std::string_view logPath,
                                        const std::function<SideFileAttempt(const std::string& name)>& make);

// Copies the bytes from `start` to `end` of a file in chunks: `read(at, buffer, count)` reads that
// many from `at`, `write(buffer, count)` appends them to the side file. False at the first that
// fails.
using ReadChunk = std::function<bool(std::int64_t at, char* buffer, std::size_t count)>;
using WriteChunk = std::function<bool(const char* bytes, std::size_t count)>;
bool CopyInChunks(std::int64_t start, std::int64_t end, const ReadChunk& read, const WriteChunk& write);

// What the station says on standard error when opening the log moved such a line to `keptIn`.
std::string UnendedLineNotice(std::string_view logPath, std::string_view keptIn);

}  // namespace lunafer::cli
