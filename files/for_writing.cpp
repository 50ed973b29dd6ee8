#include "files/for_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace lunafer::files {

std::variant<FileForWriting, std::string> OpenForWriting(const std::string& path, Writing how) {
    auto followedOrNot = FollowTrustedLinks(path, true);
    if (auto* refused = std::get_if<std::string>(&followedOrNot)) {
        return std::move(*refused);
    }
    FileForWriting file;
    file.followed = std::get<FollowedPath>(std::move(followedOrNot));
    // Never O_TRUNC: what the file is must be known before anything of it is cut.
    const bool append = how == Writing::Append || file.followed.kernelFollows;
    file.fd = ::open(file.followed.path.c_str(),
                     O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0) |
                         (file.followed.kernelFollows ? 0 : O_NOFOLLOW),
                     0644);
    if (file.fd < 0) {
        return std::string(std::strerror(errno));
    }
    const auto refuse = [&file](std::string why) {
        ::close(file.fd);
        return std::variant<FileForWriting, std::string>(std::move(why));
    };
    if (::fstat(file.fd, &file.status) != 0) {
        return refuse(std::strerror(errno));
    }
    if (std::optional<std::string> planted = PlantedFileRefusal(file.followed, file.status)) {
        return refuse(*std::move(planted));
    }
    const bool regular = S_ISREG(file.status.st_mode);
    file.mayCut = regular && !file.followed.kernelFollows && file.status.st_uid == ::geteuid();
    if (how == Writing::Replace && regular && !file.followed.kernelFollows) {
        if (!file.mayCut) {
            return refuse("it is another user's file (uid " + std::to_string(file.status.st_uid) +
                          "), so it is not replaced: remove it first, or give a file of your own");
        }
        if (file.status.st_size > 0 && ::ftruncate(file.fd, 0) != 0) {
            return refuse(std::strerror(errno));
        }
    }
    return file;
}

}  // namespace lunafer::files
