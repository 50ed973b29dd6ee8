#include "files/trusted_path.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "text/shown_text.h"

namespace lunafer::files {
namespace {

// As many links as the kernel follows in one path.
constexpr int MAX_LINKS = 40;

std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return parts;
}

std::string Joined(bool absolute, const std::vector<std::string>& parts) {
    std::string path = absolute ? "/" : "";
    for (const std::string& part : parts) {
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        path += part;
    }
    return path.empty() ? "." : path;
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder that holds the last part of a path made by Joined.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool InProc(const std::string& folder) {
#ifdef __linux__
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
    (void)folder;
    return false;
#endif
}

}  // namespace

bool IsSharedFolder(mode_t folderMode) {
    return (folderMode & S_ISVTX) != 0 && (folderMode & S_IWOTH) != 0;
}

bool TrustedInFolder(mode_t folderMode, uid_t folderOwner, uid_t entryOwner, uid_t user) {
    return !IsSharedFolder(folderMode) || entryOwner == user || entryOwner == folderOwner;
}

std::variant<FollowedPath, std::string> FollowTrustedLinks(const std::string& path, bool followLast) {
    bool absolute = path.starts_with('/');
    std::vector<std::string> done;  // real folders only, so ".." may be taken off by name
    std::deque<std::string> todo;
    for (std::string& part : Parts(path)) {
        todo.push_back(std::move(part));
    }
    const auto rest = [&](bool kernelFollows) {
        done.insert(done.end(), todo.begin(), todo.end());
        return FollowedPath{Joined(absolute, done), kernelFollows};
    };
    int links = 0;
    while (!todo.empty()) {
        std::string name = std::move(todo.front());
        todo.pop_front();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!done.empty() && done.back() != "..") {
                done.pop_back();
            } else if (!absolute) {
                done.push_back(name);
            }
            continue;
        }
        const std::string folder = Joined(absolute, done);
        const std::string here = Child(folder, name);
        struct stat entry {};
        if (::lstat(here.c_str(), &entry) != 0) {
            done.push_back(std::move(name));
            return rest(false);
        }
        if (!S_ISLNK(entry.st_mode) || (todo.empty() && !followLast)) {
            done.push_back(std::move(name));
            continue;
        }
        struct stat holder {};
        if (::stat(folder.c_str(), &holder) != 0) {
            return std::string(std::strerror(errno));
        }
        if (!TrustedInFolder(holder.st_mode, holder.st_uid, entry.st_uid, ::geteuid())) {
            return ShownArgument(here) + " is a symbolic link that another user (uid " + std::to_string(entry.st_uid) +
                   ") put in a folder that everyone may write to, so it may lead anywhere: it is not followed";
        }
        if (InProc(folder)) {
            done.push_back(std::move(name));
            return rest(true);
        }
        if (++links > MAX_LINKS) {
            return std::string(std::strerror(ELOOP));
        }
        std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(here.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            return std::string(std::strerror(length < 0 ? errno : ENAMETOOLONG));  // or it changed meanwhile
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            absolute = true;
            done.clear();
        }
        const std::vector<std::string> parts = Parts(target);
        todo.insert(todo.begin(), parts.begin(), parts.end());
    }
    return FollowedPath{Joined(absolute, done), false};
}

std::optional<std::string> PlantedFileRefusal(const FollowedPath& followed, const struct stat& file) {
    struct stat folder {};
    if (!(S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) || followed.kernelFollows ||
        ::stat(FolderOf(followed.path).c_str(), &folder) != 0 || !IsSharedFolder(folder.st_mode)) {
        return std::nullopt;
    }
    if (!TrustedInFolder(folder.st_mode, folder.st_uid, file.st_uid, ::geteuid())) {
        return "it is another user's file (uid " + std::to_string(file.st_uid) +
               ") in a folder that everyone may write to, so it may have been put there for this program to write "
               "to: it is not written";
    }
    if (S_ISREG(file.st_mode) && file.st_nlink > 1) {
        return std::string(
            "it has other names (hard links) and lies in a folder that everyone may write to, so it may be "
            "another file linked there: it is not written");
    }
    return std::nullopt;
}

}  // namespace lunafer::files
