#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lunafer::record {

// Where a recording's lines go: a file, or (the web page) a bounded store in memory. Called under
// the writer's lock, one or more whole lines at a time.
class RecordingOutput {
public:
    virtual ~RecordingOutput() = default;
    // Appends `lines` (each ended by '\n'); `offsetUs` is the time of the last of them. Why it could
    // not: then none of them stays.
    virtual std::optional<std::string> Append(std::string_view lines, std::int64_t offsetUs) = 0;
};

// A file, written without a buffer of its own: each Append reaches the system at once. A write cut
// short (a full disk) is cut back out, so the file never ends in a torn line.
class FileOutput final : public RecordingOutput {
public:
    // Creates (or replaces) the file; why it could not. On POSIX by the rule of files/for_writing.h:
    // no link or file that another user planted in a shared folder, only the user's own file
    // replaced or cut, and standard output's file (/dev/stdout) appended to.
    static std::variant<std::unique_ptr<FileOutput>, std::string> Create(const std::filesystem::path& file);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    std::optional<std::string> Append(std::string_view lines, std::int64_t offsetUs) override;

private:
    FileOutput(std::FILE* file, std::filesystem::path path, bool mayCut)
        : file_(file), path_(std::move(path)), mayCut_(mayCut) {}

    std::FILE* file_;
    std::filesystem::path path_;
    bool mayCut_;
    std::uintmax_t whole_ = 0;  // the bytes of whole lines written
};

}  // namespace lunafer::record
