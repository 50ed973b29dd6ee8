#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/cli/platform_spool_file.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

constexpr std::size_t MAX_SPOOL_LINE = 4 << 20;

std::string ErrnoText(int error) {
    return std::strerror(error);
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

// O_APPEND, one write() per line and fsync(), as the log; pread() from the front for the writer.
class PosixSpoolFile final : public SpoolFile {
public:
    explicit PosixSpoolFile(int fd) : fd_(fd) {}
    ~PosixSpoolFile() override { ::close(fd_); }  // and with it the lock
    PosixSpoolFile(const PosixSpoolFile&) = delete;
    PosixSpoolFile& operator=(const PosixSpoolFile&) = delete;

    std::optional<std::string> Append(std::string_view line) override {
        struct stat before {};
        if (::fstat(fd_, &before) != 0) {
            return ErrnoText(errno);
        }
        if (!WriteAll(fd_, line.data(), line.size())) {
            const int error = errno;
            // A partial line is taken back out: the spool holds whole lines only.
            if (::ftruncate(fd_, before.st_size) != 0) {
                return ErrnoText(error) + "; a record was cut short and could not be taken back out";
            }
            return ErrnoText(error);
        }
        return ::fsync(fd_) == 0 ? std::nullopt : std::optional<std::string>(ErrnoText(errno));
    }

    std::variant<std::optional<Line>, std::string> Read(std::uint64_t offset) override {
        std::string text;
        std::vector<char> buffer(65536);
        for (auto at = static_cast<off_t>(offset);;) {
            const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), at);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return ErrnoText(errno);
            }
            if (got == 0) {
                if (text.empty()) {
                    return std::optional<Line>();
                }
                return std::string("its last line has no line end");
            }
            const auto chunk = std::string_view(buffer.data(), static_cast<std::size_t>(got));
            const std::size_t end = chunk.find('\n');
            if (end != std::string_view::npos) {
                text.append(chunk.substr(0, end));
                const std::uint64_t next = offset + text.size() + 1;
                return std::optional<Line>(Line{std::move(text), next});
            }
            text.append(chunk);
            if (text.size() > MAX_SPOOL_LINE) {
                return std::string("a line is longer than 4 MiB");
            }
            at += got;
        }
    }

    std::optional<std::string> Clear() override {
        if (::ftruncate(fd_, 0) != 0 || ::fsync(fd_) != 0) {
            return ErrnoText(errno);
        }
        return std::nullopt;
    }

private:
    int fd_;
};

// Makes `folder` and those above it that are missing, for this user only.
std::optional<std::string> MakeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return "the folder " + ShownArgument(part) + " cannot be made: " + ErrnoText(errno);
            }
        }
    }
    return std::nullopt;
}

// A last line without its line end (the station stopped in the middle of a write) goes, ended,
// to PATH.unended before it is cut from the spool: nothing is lost, and the spool holds lines.
std::optional<std::string> MoveUnendedLine(int fd, const std::string& path, bool& moved) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return ErrnoText(errno);
    }
    off_t start = status.st_size;
    char c = 0;
    while (start > 0 && ::pread(fd, &c, 1, start - 1) == 1 && c != '\n') {
        --start;
    }
    if (start == status.st_size) {
        return std::nullopt;
    }
    std::vector<char> tail(static_cast<std::size_t>(status.st_size - start));
    if (::pread(fd, tail.data(), tail.size(), start) != static_cast<ssize_t>(tail.size())) {
        return "its last line cannot be read";
    }
    tail.push_back('\n');
    const std::string side = path + ".unended";
    const int sideFd = ::open(side.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (sideFd < 0) {
        return "its last line has no line end and cannot be kept in " + ShownArgument(side) + ": " + ErrnoText(errno);
    }
    const bool kept = WriteAll(sideFd, tail.data(), tail.size()) && ::fsync(sideFd) == 0;
    const int error = errno;
    ::close(sideFd);
    if (!kept) {
        return "its last line cannot be kept in " + ShownArgument(side) + ": " + ErrnoText(error);
    }
    if (::ftruncate(fd, start) != 0 || ::fsync(fd) != 0) {
        return "its last line, kept in " + ShownArgument(side) + ", cannot be cut from it: " + ErrnoText(errno);
    }
    moved = true;
    return std::nullopt;
}

}  // namespace

std::variant<OpenedSpool, std::string> OpenSpoolFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (std::optional<std::string> error = MakeFolders(path.substr(0, slash))) {
            return *error;
        }
    }
    // Never through a symbolic link: the spool is this user's own file.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno == ELOOP ? std::string("it is a symbolic link, which a spool may not be") : ErrnoText(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::string("it is not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return std::string(
                "another station uses it (one of the same --station-name that writes to the same database): give "
                "each station its own --station-name");
        }
        return "it cannot be locked: " + ErrnoText(error);
    }
    bool moved = false;
    if (std::optional<std::string> error = MoveUnendedLine(fd, path, moved)) {
        ::close(fd);
        return *error;
    }
    return OpenedSpool{std::make_unique<PosixSpoolFile>(fd), moved};
}

}  // namespace lunafer::cli
