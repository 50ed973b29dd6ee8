#pragma once

#include <sys/stat.h>

#include <string>
#include <variant>

#include "files/trusted_path.h"

namespace lunafer::files {

// How a file named by the user is written: appended to (a log), or replaced (a recording).
enum class Writing { Append, Replace };

struct FileForWriting {
    int fd = -1;  // the caller's to close
    FollowedPath followed;
    struct stat status {};  // as opened, before it was emptied
    // The user's own regular file, not reached through /proc: the only kind ever cut or emptied.
    bool mayCut = false;
};

// Opens (or creates, 0644) `path` for writing, with O_NOFOLLOW and O_CLOEXEC, on the rule of
// trusted_path.h: what another user planted in a shared folder is refused, and why is said.
// Replace empties an existing regular file, and only the user's own (mayCut); a pipe or device is
// written as it is, and a file behind /proc's links (/dev/stdout) is appended to, for standard
// output's own writes share it.
std::variant<FileForWriting, std::string> OpenForWriting(const std::string& path, Writing how);

}  // namespace lunafer::files
