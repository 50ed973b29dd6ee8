#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <variant>

#include "hid/record/recording_reader.h"

namespace lunafer::record {

// Opens the recording anew for each of a replay's readings (its check, then each conversation).
using RecordingOpener = std::function<std::unique_ptr<std::istream>()>;

// What a replay reads: the file checked through, and an opener for the readings that follow.
struct CheckedRecording {
    RecordingOpener open;
    RecordingSummary summary;
};

// Checks the recording `file` and gives the opener a replay reads it with. A regular file is opened
// again for each reading, so memory never grows with it. Anything else (a pipe, /dev/stdin, a
// terminal) gives its bytes only once: they are kept in memory as the check reads them (up to the
// reader's bound, and only as far as the check reads), and each reading goes over that copy. The
// error names the line, or says why the file cannot be read at all (line 0).
std::variant<CheckedRecording, ReadError> CheckRecordingFile(const std::filesystem::path& file);

}  // namespace lunafer::record
