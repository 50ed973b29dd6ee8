#include "hid/record/recording_output.h"

#include <cerrno>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>

#include "files/for_writing.h"
#endif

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
    const bool mayCut = true;
#else
    auto made = files::OpenForWriting(file.string(), files::Writing::Replace);
    if (auto* refused = std::get_if<std::string>(&made)) {
        return std::move(*refused);
    }
    const files::FileForWriting& written = std::get<files::FileForWriting>(made);
    std::FILE* opened = ::fdopen(written.fd, "wb");
    if (opened == nullptr) {
        const int error = errno;
        ::close(written.fd);
        errno = error;
    }
    const bool mayCut = written.mayCut;
#endif
    if (opened == nullptr) {
        return ErrorText(errno);
    }
    // No buffer in between: a line is in the system when Append returns, and a short write is seen.
    std::setvbuf(opened, nullptr, _IONBF, 0);
    return std::unique_ptr<FileOutput>(new FileOutput(opened, file, mayCut));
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
    if (written > 0 && mayCut_) {
        // Take the torn line back out, as the station's log does: the file ends after a whole line.
#if defined(_WIN32)
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ignored;
        std::filesystem::resize_file(path_, whole_, ignored);
#else
        (void)::ftruncate(::fileno(file_), static_cast<off_t>(whole_));
#endif
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return why;
}

}  // namespace lunafer::record
