#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/cli/platform_log_file.h"

namespace lunafer::cli {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// O_APPEND: each record goes to the end in one write(); fsync() makes it durable before the next.
class PosixLogFile final : public LogFile {
public:
    PosixLogFile(int fd, bool regular, bool wasEmpty) : fd_(fd), regular_(regular), wasEmpty_(wasEmpty) {}
    ~PosixLogFile() override { ::close(fd_); }
    PosixLogFile(const PosixLogFile&) = delete;
    PosixLogFile& operator=(const PosixLogFile&) = delete;

    bool WasEmpty() const override { return wasEmpty_; }

    std::optional<std::string> Append(std::string_view record) override {
        struct stat before {};
        if (regular_ && ::fstat(fd_, &before) != 0) {
            return ErrnoText(errno);
        }
        // One write() puts the whole record down; a short one can only be a failure, whose reason
        // the write of the rest tells.
        std::size_t done = 0;
        int error = 0;
        while (done < record.size()) {
            const ssize_t written = ::write(fd_, record.data() + done, record.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
            } else if (written == 0 || errno != EINTR) {
                error = written == 0 ? ENOSPC : errno;
                break;
            }
        }
        if (done != record.size()) {
            // Take a partial record back out: the log never keeps a torn line.
            if (done > 0 && regular_ && ::ftruncate(fd_, before.st_size) != 0) {
                return ErrnoText(error) + "; a record was cut short and could not be taken back out";
            }
            return ErrnoText(error);
        }
        // A pipe or a terminal has nothing to sync.
        if (::fsync(fd_) != 0 && (regular_ || errno != EINVAL)) {
            return ErrnoText(errno);
        }
        return std::nullopt;
    }

private:
    int fd_;
    bool regular_;
    bool wasEmpty_;
};

// A record in flight at a crash may have reached the disk in part: the log goes on after its last
// whole line. Reads through `readFd`, cuts through `writeFd`.
bool DropTornTail(int readFd, int writeFd, off_t size) {
    constexpr off_t CHUNK = 4096;
    std::vector<char> buffer(static_cast<std::size_t>(CHUNK));
    for (off_t end = size; end > 0;) {
        const off_t start = end > CHUNK ? end - CHUNK : 0;
        const ssize_t got = ::pread(readFd, buffer.data(), static_cast<std::size_t>(end - start), start);
        if (got != end - start) {
            return false;
        }
        for (off_t i = end - start; i > 0; --i) {
            if (buffer[static_cast<std::size_t>(i - 1)] == '\n') {
                return start + i == size || ::ftruncate(writeFd, start + i) == 0;
            }
        }
        end = start;
    }
    return ::ftruncate(writeFd, 0) == 0;
}

}  // namespace

std::variant<std::unique_ptr<LogFile>, std::string> OpenLogFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        return ErrnoText(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return ErrnoText(error);
    }
    const bool regular = S_ISREG(status.st_mode);
    if (regular && status.st_size > 0) {
        const int readable = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        const bool repaired = readable >= 0 && DropTornTail(readable, fd, status.st_size);
        if (readable >= 0) {
            ::close(readable);
        }
        if (!repaired) {
            ::close(fd);
            return std::string("its last line could not be checked");
        }
    }
    struct stat now {};
    const bool empty = regular && ::fstat(fd, &now) == 0 && now.st_size == 0;
    return std::unique_ptr<LogFile>(std::make_unique<PosixLogFile>(fd, regular, empty));
}

}  // namespace lunafer::cli
