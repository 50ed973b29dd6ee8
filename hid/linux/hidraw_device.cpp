#include "hid/linux/hidraw_device.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace lunafer::linux_hid {

HidrawDevice::HidrawDevice(int fd) : node_(std::make_shared<const OwnedFd>(fd)), writer_(node_) {}

int HidrawDevice::WaitReadable(int timeoutMs) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd entry{node_->get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return -1;
        }
        return ready == 0 ? 0 : 1;
    }
}

bool HidrawDevice::Write(const HidReport& report, int timeoutMs) {
    // No wait for POLLOUT first: hidraw's poll() did not report it on kernels before early 2020.
    return writer_.Write(report, timeoutMs);
}

ReadOutcome HidrawDevice::Read(HidReport& buffer, int timeoutMs) {
    const int ready = WaitReadable(timeoutMs);
    if (ready < 0) {
        return {ReadStatus::Failed, 0};
    }
    if (ready == 0) {
        return {ReadStatus::TimedOut, 0};
    }
    for (;;) {
        const ssize_t count = ::read(node_->get(), buffer.data(), buffer.size());
        if (count >= 0) {
            return {ReadStatus::Completed, static_cast<int>(count)};
        }
        if (errno == EINTR) {
            continue;
        }
        // Another reader took the report between poll() and read().
        if (errno == EAGAIN) {
            return {ReadStatus::TimedOut, 0};
        }
        return {ReadStatus::Failed, 0};
    }
}

}  // namespace lunafer::linux_hid
