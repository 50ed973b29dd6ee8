#include "hid/linux/report_writer.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace lunafer::linux_hid {
namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;  // none: no limit

// Writes the whole report. A node opened non-blocking may refuse it for now (EAGAIN); then it is
// tried again when poll() says the node can take it, until the deadline.
bool WriteWhole(int fd, const HidReport& report, const Deadline& deadline) {
    for (;;) {
        const ssize_t written = ::write(fd, report.data(), report.size());
        if (written >= 0) {
            return written == static_cast<ssize_t>(report.size());
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        int waitMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            waitMs = static_cast<int>(left);
        }
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, waitMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return false;
        }
    }
}

}  // namespace

// What the caller and the writer thread share; the thread owns a reference, so it outlives the
// writer for as long as a write is in the kernel.
struct ReportWriter::Shared {
    explicit Shared(std::shared_ptr<const OwnedFd> fd) : node(std::move(fd)) {}

    const std::shared_ptr<const OwnedFd> node;
    std::mutex mutex;
    std::condition_variable work;  // a report was queued, or the writer is going away
    std::condition_variable done;  // a write ended
    // Guarded by `mutex`:
    bool queued = false;   // `report` waits for the thread
    bool busy = false;     // the thread is inside write()
    bool closing = false;  // the writer is gone: take nothing more
    HidReport report{};
    Deadline deadline;
    std::uint64_t issued = 0;    // number of the last report queued
    std::uint64_t finished = 0;  // number of the last report whose write ended
    bool written = false;        // how that write ended
};

void ReportWriter::WriteLoop(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->work.wait(lock, [&] { return shared->queued || shared->closing; });
        if (shared->closing) {
            return;
        }
        const HidReport report = shared->report;
        const Deadline deadline = shared->deadline;
        const std::uint64_t number = shared->issued;
        shared->queued = false;
        shared->busy = true;
        lock.unlock();
        const bool written = WriteWhole(shared->node->get(), report, deadline);
        lock.lock();
        shared->busy = false;
        shared->finished = number;
        shared->written = written;
        shared->done.notify_all();
    }
}

ReportWriter::ReportWriter(std::shared_ptr<const OwnedFd> node) : shared_(std::make_shared<Shared>(std::move(node))) {}

ReportWriter::~ReportWriter() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->closing = true;
        shared_->queued = false;
    }
    shared_->work.notify_one();
}

bool ReportWriter::StartThread() {
    // The thread takes no signals: they stay with the program's own threads, and a write to a
    // peer that is gone fails with EPIPE instead of raising SIGPIPE.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread(WriteLoop, shared_).detach();
        threadStarted_ = true;
    } catch (const std::system_error&) {
        threadStarted_ = false;  // no thread to be had: the write fails, a later one tries again
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return threadStarted_;
}

bool ReportWriter::Write(const HidReport& report, int timeoutMs) {
    if (!threadStarted_ && !StartThread()) {
        return false;
    }
    std::unique_lock lock(shared_->mutex);
    if (shared_->queued || shared_->busy) {
        return false;  // the last write is still in the kernel
    }
    const Deadline deadline = timeoutMs < 0 ? Deadline() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    shared_->report = report;
    shared_->deadline = deadline;
    shared_->queued = true;
    const std::uint64_t number = ++shared_->issued;
    shared_->work.notify_one();

    const auto ended = [&] { return shared_->finished == number; };
    if (!deadline) {
        shared_->done.wait(lock, ended);
    } else if (!shared_->done.wait_until(lock, *deadline, ended)) {
        shared_->queued = false;  // not taken yet: it never will be
        return false;
    }
    return shared_->written;
}

}  // namespace lunafer::linux_hid
