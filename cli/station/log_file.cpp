#include "cli/station/log_file.h"

#include <vector>

#include "text/shown_text.h"

namespace lunafer::cli {

std::string UnendedLinePath(std::string_view logPath, int number) {
    std::string path = std::string(logPath) + ".unended";
    return number > 1 ? path + "." + std::to_string(number) : path;
}

std::optional<std::string> MakeSideFile(std::string_view logPath,
                                        const std::function<SideFileAttempt(const std::string& name)>& make) {
    for (int number = 1; number <= MAX_UNENDED_LINE_FILES; ++number) {
        const std::string name = UnendedLinePath(logPath, number);
        const SideFileAttempt attempt = make(name);
        if (attempt.result == SideFileAttempt::Result::Made) {
            return std::nullopt;
        }
        if (attempt.result == SideFileAttempt::Result::Failed) {
            return "it could not be kept in " + ShownArgument(name) + ": " + attempt.why;
        }
    }
    return "it could not be kept: " + ShownArgument(UnendedLinePath(logPath)) + " to " +
           ShownArgument(UnendedLinePath(logPath, MAX_UNENDED_LINE_FILES)) +
           " all exist (lines kept before); move them away";
}

bool CopyInChunks(std::int64_t start, std::int64_t end, const ReadChunk& read, const WriteChunk& write) {
    constexpr std::int64_t CHUNK = 65536;
    std::vector<char> buffer(static_cast<std::size_t>(CHUNK));
    for (std::int64_t at = start; at < end;) {
        const auto count = static_cast<std::size_t>(end - at < CHUNK ? end - at : CHUNK);
        if (!read(at, buffer.data(), count) || !write(buffer.data(), count)) {
            return false;
        }
        at += static_cast<std::int64_t>(count);
    }
    return true;
}

std::string UnendedLineNotice(std::string_view logPath, std::string_view keptIn) {
    return "lunaferctl: The log " + ShownArgument(logPath) +
           " ended in a line without a line end (a record cut short, or saved so by an editor). "
           "It was moved to " +
           ShownArgument(keptIn) +
           " and the log goes on after its last whole line. If that line is a whole record, put it back "
           "in the log, ended.\n";
}

}  // namespace lunafer::cli
