#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <variant>

namespace lunafer::files {

// Paths that a program writes to by the name its user gave, on a POSIX system, taken apart so that
// a name planted in a shared folder (/tmp) never makes it write where its user did not mean, even
// where the system turned the kernel's own protections (protected_symlinks, protected_regular) off.
// for_writing.h opens a file by this rule.

// A folder that everyone may write to and whose sticky bit is set (/tmp): anyone may put a name
// in it, and only its owner may take it out again.
bool IsSharedFolder(mode_t folderMode);

// May `user` trust an entry (a symbolic link to follow, an existing file to write to) that
// `entryOwner` owns in a folder? Not in a shared folder, unless the user or the folder's owner owns
// it: anyone could have put it there.
bool TrustedInFolder(mode_t folderMode, uid_t folderOwner, uid_t entryOwner, uid_t user);

struct FollowedPath {
    std::string path;  // with no symbolic link left on the way (but see kernelFollows)
    // It runs through /proc's links (/dev/stdout, /proc/self/fd/N), which name an open file rather
    // than a path: its open follows them.
    bool kernelFollows = false;
};

// `path` with every symbolic link on the way followed by hand (its last part's too when
// `followLast`), each checked by TrustedInFolder; why it is refused, otherwise. A part that does
// not exist, or cannot be looked at, ends the walk: opening the path then says what is wrong.
std::variant<FollowedPath, std::string> FollowTrustedLinks(const std::string& path, bool followLast);

// Why the file opened at `followed` (`file`, its status) must not be written, if it must not: in a
// shared folder, a file or FIFO that is neither the user's nor the folder owner's, or a file with
// other names (anyone's hard link to a file of the user's elsewhere).
std::optional<std::string> PlantedFileRefusal(const FollowedPath& followed, const struct stat& file);

}  // namespace lunafer::files
