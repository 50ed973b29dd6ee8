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

}  // namespace lunafer::cli
