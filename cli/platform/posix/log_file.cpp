#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/platform/open_log_file.h"
#include "cli/platform/terminal.h"
#include "files/for_writing.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// An open file description's lock on LOG_LOCK_OFFSET, held while it lives: every station's open
// and append take it (another process's, or another open in this one), and only a writer may.
class LogLock {
public:
    // A signal that interrupts the wait (Ctrl+C, where its handler does not restart calls) ends
    // it: a holder that never lets go (a stopped process) must not hold this station too.
    explicit LogLock(int fd) : fd_(fd) {
        struct flock lock = Region(F_WRLCK);
        if (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
            error_ = errno;
        }
    }
    ~LogLock() {
        if (error_ == 0) {
            struct flock unlock = Region(F_UNLCK);
            ::fcntl(fd_, F_OFD_SETLK, &unlock);
        }
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    // Why the lock could not be taken; nullopt once it is held.
    std::optional<std::string> Failure() const {
        if (error_ == 0) {
            return std::nullopt;
        }
        return error_ == EINTR ? "the wait for its lock, which another program held, was interrupted"
                               : "its lock could not be taken: " + ErrnoText(error_);
    }

private:
    static struct flock Region(short type) {
        struct flock region {};
        region.l_type = type;
        region.l_whence = SEEK_SET;
        region.l_start = static_cast<off_t>(LOG_LOCK_OFFSET);
        region.l_len = 1;
        return region;
    }

    int fd_;
    int error_ = 0;
};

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

// O_APPEND: each record goes to the end in one write(); fsync() makes it durable before the next.
// A regular file is locked around each append, so that the cut-back of a short write can only
// take out this record's own bytes; a pipe or a terminal is neither locked nor cut.
class PosixLogFile final : public LogFile {
public:
    // `mayCut`: the user's own regular file, not reached through /proc (standard output).
    PosixLogFile(int fd, bool regular, bool mayCut) : fd_(fd), regular_(regular), mayCut_(mayCut) {}
    ~PosixLogFile() override { ::close(fd_); }
    PosixLogFile(const PosixLogFile&) = delete;
    PosixLogFile& operator=(const PosixLogFile&) = delete;

    std::optional<std::string> AppendIfEmpty(std::string_view header) override {
        return regular_ ? AppendLocked(header, true) : std::nullopt;
    }

    std::optional<std::string> Append(std::string_view record) override {
        return regular_ ? AppendLocked(record, false) : AppendAtEnd(record, std::nullopt);
    }

private:
    // Under the lock: finds the end, then appends there (only to an empty file, `onlyIfEmpty`).
    std::optional<std::string> AppendLocked(std::string_view record, bool onlyIfEmpty) {
        const LogLock lock(fd_);
        if (std::optional<std::string> failure = lock.Failure()) {
            return failure;
        }
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            return ErrnoText(errno);
        }
        if (onlyIfEmpty && status.st_size != 0) {
            return std::nullopt;
        }
        return AppendAtEnd(record, status.st_size);
    }

    // Writes `record` at the end, then syncs; a regular file is cut back to `end` after a short
    // write, so that it never keeps a torn line.
    std::optional<std::string> AppendAtEnd(std::string_view record, std::optional<off_t> end) {
        // One write() puts the whole record down; a short one can only be a failure, whose reason
        // the write of the rest tells. A write that Ctrl+C or SIGTERM interrupted is not tried
        // again: a pipe whose reader stopped reading would block the station's end for good.
        std::size_t done = 0;
        int error = 0;
        while (done < record.size()) {
            const ssize_t written = ::write(fd_, record.data() + done, record.size() - done);
            if (written > 0) {
                done += static_cast<std::size_t>(written);
            } else if (written == 0 || errno != EINTR || InterruptRequested()) {
                error = written == 0 ? ENOSPC : errno;
                break;
            }
        }
        if (done != record.size()) {
            const std::string why = error == EINTR ? "the write waited for a reader that took no more, and the "
                                                     "signal to stop came first"
                                                   : ErrnoText(error);
            if (done > 0 && !(end && mayCut_ && ::ftruncate(fd_, *end) == 0)) {
                return why + "; a record was cut short and could not be taken back out";
            }
            return why;
        }
        // A pipe or a terminal has nothing to sync.
        if (::fsync(fd_) != 0 && (regular_ || errno != EINVAL)) {
            return ErrnoText(errno);
        }
        return std::nullopt;
    }

    int fd_;
    bool regular_;
    bool mayCut_;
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

struct SideFile {
    int fd;
    std::string name;    // as the user named the log
    std::string opened;  // its links followed
};

// A new file for the unended line, next to the log as the user named it: never one that exists
// (a link planted there included), so nothing but the line is written.
std::variant<SideFile, std::string> CreateSideFile(const std::string& logPath) {
    SideFile side{-1, {}, {}};
    std::optional<std::string> made = MakeSideFile(logPath, [&side](const std::string& name) -> SideFileAttempt {
        auto followed = files::FollowTrustedLinks(name, false);
        if (const auto* refused = std::get_if<std::string>(&followed)) {
            return {SideFileAttempt::Result::Failed, *refused};
        }
        side.opened = std::get<files::FollowedPath>(followed).path;
        side.fd = ::open(side.opened.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (side.fd >= 0) {
            side.name = name;
            return {SideFileAttempt::Result::Made, {}};
        }
        return errno == EEXIST ? SideFileAttempt{SideFileAttempt::Result::Taken, {}}
                               : SideFileAttempt{SideFileAttempt::Result::Failed, ErrnoText(errno)};
    });
    if (made) {
        return *std::move(made);
    }
    return side;
}

// Copies the log's bytes from `start` to `size`, and a line end, to a new side file, durably;
// why it could not, otherwise.
std::optional<std::string> CopyToSideFile(int readFd, off_t start, off_t size, const SideFile& side) {
    const auto read = [readFd](std::int64_t at, char* buffer, std::size_t count) {
        const ssize_t got = ::pread(readFd, buffer, count, static_cast<off_t>(at));
        if (got >= 0 && got != static_cast<ssize_t>(count)) {
            errno = EIO;  // the log grew shorter while it was read
        }
        return got == static_cast<ssize_t>(count);
    };
    const auto write = [&side](const char* bytes, std::size_t count) { return WriteAll(side.fd, bytes, count); };
    const bool ok = CopyInChunks(start, size, read, write) && WriteAll(side.fd, "\n", 1) && ::fsync(side.fd) == 0;
    return ok ? std::nullopt
              : std::optional<std::string>("it could not be kept in " + ShownArgument(side.name) + ": " +
                                           ErrnoText(errno));
}

// What opening the log did with its last line.
struct LastLine {
    std::optional<std::string> keptIn;  // it had no line end and went to this side file
};

// Moves a last line without a line end out of the log (`fd`, a locked regular file; `status`, its
// state) to a side file; why the log cannot be used, otherwise. Only the user's own file is cut,
// and never one reached through /proc: standard output's file is the output's, not the log's.
std::variant<LastLine, std::string> MoveUnendedLine(int fd, const struct stat& status,
                                                    const files::FollowedPath& followed, const std::string& logPath) {
    if (status.st_size == 0 || followed.kernelFollows) {
        return LastLine{};
    }
    // Read through an open of its own, checked to be the same file.
    const int readable = ::open(followed.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    struct stat readStatus {};
    const bool same = readable >= 0 && ::fstat(readable, &readStatus) == 0 && readStatus.st_dev == status.st_dev &&
                      readStatus.st_ino == status.st_ino;
    const off_t start = same ? LastLineStart(readable, status.st_size) : -1;
    std::variant<LastLine, std::string> result = LastLine{};
    if (start < 0) {
        result = "its last line could not be read";
    } else if (start < status.st_size && status.st_uid != ::geteuid()) {
        result = "its last line has no line end, and the log is another user's (uid " + std::to_string(status.st_uid) +
                 "), so it is not cut: end that line, or give a log of your own";
    } else if (start < status.st_size) {
        auto created = CreateSideFile(logPath);
        if (const auto* refused = std::get_if<std::string>(&created)) {
            result = "its last line has no line end, and " + *refused;
        } else {
            const SideFile& side = std::get<SideFile>(created);
            if (std::optional<std::string> why = CopyToSideFile(readable, start, status.st_size, side)) {
                result = "its last line has no line end, and " + *why;
                ::unlink(side.opened.c_str());  // the line stays in the log
            } else if (::ftruncate(fd, start) != 0) {
                result = "its last line, kept in " + ShownArgument(side.name) +
                         ", could not be cut from it: " + ErrnoText(errno);
            } else {
                result = LastLine{side.name};
            }
            ::close(side.fd);
        }
    }
    if (readable >= 0) {
        ::close(readable);
    }
    return result;
}

}  // namespace

std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path) {
    auto opened = files::OpenForWriting(path, files::Writing::Append);
    if (auto* refused = std::get_if<std::string>(&opened)) {
        return std::move(*refused);
    }
    const files::FileForWriting& file = std::get<files::FileForWriting>(opened);
    const int fd = file.fd;
    const auto refuse = [fd](std::string why) {
        ::close(fd);
        return std::variant<OpenedLog, std::string>(std::move(why));
    };
    const bool regular = S_ISREG(file.status.st_mode);
    std::optional<std::string> keptIn;
    if (regular) {
        // Under the lock: another station may be appending.
        const LogLock lock(fd);
        if (std::optional<std::string> failure = lock.Failure()) {
            return refuse(*failure);
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            return refuse(ErrnoText(errno));
        }
        auto lastLine = MoveUnendedLine(fd, status, file.followed, path);
        if (auto* why = std::get_if<std::string>(&lastLine)) {
            return refuse(std::move(*why));
        }
        keptIn = std::get<LastLine>(lastLine).keptIn;
    }
    return OpenedLog{std::make_unique<PosixLogFile>(fd, regular, file.mayCut), keptIn};
}

}  // namespace lunafer::cli
