#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "app/cli/platform_log_file.h"
#include "text/shown_text.h"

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

// Where the log's last line begins: just after its last line end, or at 0. -1 when the log
// cannot be read.
off_t LastLineStart(int readFd, off_t size) {
    constexpr off_t CHUNK = 4096;
    std::vector<char> buffer(static_cast<std::size_t>(CHUNK));
    for (off_t end = size; end > 0;) {
        const off_t start = end > CHUNK ? end - CHUNK : 0;
        const ssize_t got = ::pread(readFd, buffer.data(), static_cast<std::size_t>(end - start), start);
        if (got != end - start) {
            return -1;
        }
        for (off_t i = end - start; i > 0; --i) {
            if (buffer[static_cast<std::size_t>(i - 1)] == '\n') {
                return start + i;
            }
        }
        end = start;
    }
    return 0;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0 && !(written < 0 && errno == EINTR)) {
            errno = written == 0 ? ENOSPC : errno;
            return false;
        }
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    return true;
}

// Appends the log's bytes from `start` to `size`, and a line end, to the side file, durably.
std::optional<std::string> KeepUnendedLine(int readFd, off_t start, off_t size, const std::string& sidePath) {
    const int side = ::open(sidePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (side < 0) {
        return ErrnoText(errno);
    }
    constexpr off_t CHUNK = 65536;
    std::vector<char> buffer(static_cast<std::size_t>(CHUNK));
    bool ok = true;
    for (off_t at = start; ok && at < size;) {
        const auto wanted = static_cast<std::size_t>(size - at < CHUNK ? size - at : CHUNK);
        const ssize_t got = ::pread(readFd, buffer.data(), wanted, at);
        if (got >= 0 && got != static_cast<ssize_t>(wanted)) {
            errno = EIO;  // the log grew shorter while it was read
        }
        ok = got == static_cast<ssize_t>(wanted) && WriteAll(side, buffer.data(), wanted);
        at += static_cast<off_t>(wanted);
    }
    ok = ok && WriteAll(side, "\n", 1) && ::fsync(side) == 0;
    const int error = errno;
    ::close(side);
    return ok ? std::nullopt : std::optional<std::string>(ErrnoText(error));
}

}  // namespace

std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path) {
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
    bool moved = false;
    if (regular && status.st_size > 0) {
        // A last line without a line end goes, whole, to the side file before the log is cut.
        const int readable = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        const off_t start = readable >= 0 ? LastLineStart(readable, status.st_size) : -1;
        std::optional<std::string> error;
        if (start < 0) {
            error = "its last line could not be read";
        } else if (start < status.st_size) {
            const std::string side = UnendedLinePath(path);
            if (std::optional<std::string> why = KeepUnendedLine(readable, start, status.st_size, side)) {
                error = "its last line has no line end and could not be kept in " + ShownArgument(side) + ": " + *why;
            } else if (::ftruncate(fd, start) != 0) {
                error =
                    "its last line, kept in " + ShownArgument(side) + ", could not be cut from it: " + ErrnoText(errno);
            } else {
                moved = true;
            }
        }
        if (readable >= 0) {
            ::close(readable);
        }
        if (error) {
            ::close(fd);
            return *error;
        }
    }
    struct stat now {};
    const bool empty = regular && ::fstat(fd, &now) == 0 && now.st_size == 0;
    return OpenedLog{std::make_unique<PosixLogFile>(fd, regular, empty), moved};
}

}  // namespace lunafer::cli
