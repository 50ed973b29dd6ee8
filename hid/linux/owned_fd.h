#pragma once

#include <unistd.h>

namespace lunafer::linux_hid {

// An open file descriptor, closed by its last owner: shared, it stays open while any user of it
// may still be inside a call on it, so no call ever reaches a closed or reused descriptor.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { ::close(fd_); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace lunafer::linux_hid
