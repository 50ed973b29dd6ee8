#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/platform/open_log_file.h"
#include "cli/platform/open_spool_file.h"
#include "files/trusted_path.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

constexpr std::size_t MAX_SPOOL_LINE = 4 << 20;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// The appends are the log's (whole lines, each synced under the file's lock); the station's own
// descriptor reads the front, empties the file and holds the one station's lock.
class PosixSpoolFile final : public SpoolFile {
public:
    PosixSpoolFile(int fd, std::unique_ptr<LogFile> appends) : fd_(fd), appends_(std::move(appends)) {}
    ~PosixSpoolFile() override { ::close(fd_); }  // and with it the station's lock
    PosixSpoolFile(const PosixSpoolFile&) = delete;
    PosixSpoolFile& operator=(const PosixSpoolFile&) = delete;

    std::optional<std::string> Append(std::string_view line) override { return appends_->Append(line); }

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
    std::unique_ptr<LogFile> appends_;
};

// Makes `folder` and those above it that are missing, for this user only. Each is made where the
// path leads by then, never through a link that another user planted in a shared folder on the
// way (files/trusted_path.h): a name planted after a look is seen at the next part's.
std::optional<std::string> MakeFolders(const std::string& folder) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            auto followed = files::FollowTrustedLinks(part, true);
            if (auto* refused = std::get_if<std::string>(&followed)) {
                return std::move(*refused);
            }
            if (::mkdir(std::get<files::FollowedPath>(followed).path.c_str(), 0700) != 0 && errno != EEXIST) {
                return "the folder " + ShownArgument(part) + " cannot be made: " + ErrnoText(errno);
            }
        }
    }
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
    // Made for this user only, never through a symbolic link (nor a folder's that another user
    // planted), and held by one station: the lock comes before the log's open, which may cut a
    // line cut short from its end.
    auto followed = files::FollowTrustedLinks(path, false);
    if (auto* refused = std::get_if<std::string>(&followed)) {
        return std::move(*refused);
    }
    const files::FollowedPath& place = std::get<files::FollowedPath>(followed);
    const int fd = ::open(place.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno == ELOOP ? std::string("it is a symbolic link, which a spool may not be") : ErrnoText(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::string("it is not a regular file");
    }
    if (std::optional<std::string> planted = files::PlantedFileRefusal(place, status)) {
        ::close(fd);
        return *std::move(planted);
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
    auto opened = OpenLogFile(path);
    if (auto* error = std::get_if<std::string>(&opened)) {
        ::close(fd);
        return std::move(*error);
    }
    OpenedLog& log = std::get<OpenedLog>(opened);
    return OpenedSpool{std::make_unique<PosixSpoolFile>(fd, std::move(log.file)), log.unendedLineKeptIn};
}

}  // namespace lunafer::cli
