#include "hid/record/recording_source.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace lunafer::record {
namespace {

// Bytes held in memory, read by every reading of a replay, with the seeks a resumed reading makes.
class SharedBytesBuffer final : public std::streambuf {
public:
    explicit SharedBytesBuffer(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {
        // Only read through: the get area never writes.
        char* begin = const_cast<char*>(bytes_->data());
        setg(begin, begin, begin + bytes_->size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override {
        const off_type size = egptr() - eback();
        const off_type base = from == std::ios_base::beg ? 0 : from == std::ios_base::cur ? gptr() - eback() : size;
        const off_type at = base + offset;
        if ((which & std::ios_base::in) == 0 || at < 0 || at > size) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    std::shared_ptr<const std::string> bytes_;
};

class SharedBytesStream final : public std::istream {
public:
    explicit SharedBytesStream(std::shared_ptr<const std::string> bytes)
        : std::istream(nullptr), buffer_(std::move(bytes)) {
        rdbuf(&buffer_);
    }

private:
    SharedBytesBuffer buffer_;
};

// Reads `source` on, keeping each byte it hands out in `kept`.
class KeepingBuffer final : public std::streambuf {
public:
    KeepingBuffer(std::istream& source, std::string& kept) : source_(source), kept_(kept), chunk_(1 << 16) {}

protected:
    int_type underflow() override {
        if (gptr() == egptr()) {
            source_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
            const std::streamsize got = source_.gcount();
            if (got <= 0) {
                return traits_type::eof();
            }
            kept_.append(chunk_.data(), static_cast<std::size_t>(got));
            setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::istream& source_;
    std::string& kept_;
    std::vector<char> chunk_;
};

ReadError CannotOpen(int error) {
    std::string message = "cannot open the recording";
    if (error != 0) {
        message += ": " + std::error_code(error, std::generic_category()).message();
    }
    return ReadError{0, message};
}

}  // namespace

std::variant<CheckedRecording, ReadError> CheckRecordingFile(const std::filesystem::path& file) {
    // Opened before it is asked about: asking about a Windows named pipe would take its one
    // connection. What the system cannot tell about (that pipe, then) is read as a pipe.
    errno = 0;
    std::ifstream source(file, std::ios::binary);
    const int openError = errno;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::is_directory(status)) {
        return ReadError{0, "it is a directory, not a recording"};
    }
    if (!source) {
        return error ? ReadError{0, "cannot open the recording: " + error.message()} : CannotOpen(openError);
    }
    if (!error && std::filesystem::is_regular_file(status)) {
        std::variant<RecordingSummary, ReadError> read = ReadThrough(source);
        if (auto* wrong = std::get_if<ReadError>(&read)) {
            return *std::move(wrong);
        }
        return CheckedRecording{[file]() -> std::unique_ptr<std::istream> {
                                    return std::make_unique<std::ifstream>(file, std::ios::binary);
                                },
                                std::get<RecordingSummary>(read)};
    }
    // A pipe cannot be read a second time: keep what the check reads.
    auto kept = std::make_shared<std::string>();
    KeepingBuffer keeping(source, *kept);
    std::istream in(&keeping);
    std::variant<RecordingSummary, ReadError> read = ReadThrough(in);
    if (auto* wrong = std::get_if<ReadError>(&read)) {
        return *std::move(wrong);
    }
    std::shared_ptr<const std::string> bytes = std::move(kept);
    return CheckedRecording{
        [bytes]() -> std::unique_ptr<std::istream> { return std::make_unique<SharedBytesStream>(bytes); },
        std::get<RecordingSummary>(read)};
}

}  // namespace lunafer::record
