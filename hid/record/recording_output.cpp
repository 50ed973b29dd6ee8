#include "hid/record/recording_output.h"

#include <cerrno>
#include <system_error>

namespace lunafer::record {
namespace {

std::string ErrorText(int error) {
    return error != 0 ? std::error_code(error, std::generic_category()).message() : "the write failed";
}

}  // namespace

std::variant<std::unique_ptr<FileOutput>, std::string> FileOutput::Create(const std::filesystem::path& file) {
    errno = 0;
#if defined(_WIN32)
    std::FILE* opened = ::_wfopen(file.c_str(), L"wb");
#else
    std::FILE* opened = std::fopen(file.c_str(), "wb");
#endif
    if (opened == nullptr) {
        return ErrorText(errno);
    }
    // No buffer in between: a line is in the system when Append returns, and a short write is seen.
    std::setvbuf(opened, nullptr, _IONBF, 0);
    return std::unique_ptr<FileOutput>(new FileOutput(opened, file));
}

FileOutput::~FileOutput() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::optional<std::string> FileOutput::Append(std::string_view lines, std::int64_t /*offsetUs*/) {
    if (file_ == nullptr) {
        return "the file is closed";
    }
    errno = 0;
    const std::size_t written = std::fwrite(lines.data(), 1, lines.size(), file_);
    if (written == lines.size()) {
        whole_ += written;
        return std::nullopt;
    }
    const std::string why = ErrorText(errno);
    std::fclose(file_);
    file_ = nullptr;
    if (written > 0) {
        // Take the torn line back out, as the station's log does: the file ends after a whole line.
        std::error_code ignored;
        std::filesystem::resize_file(path_, whole_, ignored);
    }
    return why;
}

}  // namespace lunafer::record
