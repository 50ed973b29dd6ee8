#include "cli/station/session_runner.h"

#include <algorithm>
#include <chrono>

namespace lunafer::cli {

void ThreadedRunner::Start(std::shared_ptr<DongleSession> session) {
    const std::lock_guard lock(mutex_);
    Worker& worker = workers_.emplace_back();
    worker.session = std::move(session);
    worker.thread = std::thread([this, &worker] { Work(worker); });
}

void ThreadedRunner::Work(Worker& worker) {
    DongleSession& session = *worker.session;
    std::optional<std::int64_t> wake = clock_.NowMs();
    while (wake) {
        {
            std::unique_lock lock(mutex_);
            const std::int64_t waitMs = *wake - clock_.NowMs();
            if (waitMs > 0) {
                wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return stopping_; });
            }
            if (stopping_) {
                break;
            }
        }
        wake = session.Step(clock_.NowMs());
    }
    session.Interrupt(clock_.NowMs());  // nothing when it already ended
    const std::lock_guard lock(mutex_);
    worker.done = true;
}

std::vector<std::shared_ptr<DongleSession>> ThreadedRunner::TakeFinished() {
    std::vector<Worker> finished;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<std::shared_ptr<DongleSession>> sessions;
    for (Worker& worker : finished) {
        if (worker.thread.joinable()) {
            worker.thread.join();  // it has set `done` as its last act
        }
        sessions.push_back(std::move(worker.session));
    }
    return sessions;
}

void ThreadedRunner::StopAll() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Each thread ends after the exchange it is in, which is bounded; finished workers stay
    // listed for TakeFinished.
    for (;;) {
        std::thread* joinable = nullptr;
        {
            const std::lock_guard lock(mutex_);
            for (Worker& worker : workers_) {
                if (worker.thread.joinable()) {
                    joinable = &worker.thread;
                    break;
                }
            }
        }
        if (joinable == nullptr) {
            break;
        }
        joinable->join();
    }
    const std::lock_guard lock(mutex_);
    for (Worker& worker : workers_) {
        worker.done = true;
    }
}

void InlineRunner::Start(std::shared_ptr<DongleSession> session) {
    entries_.push_back({std::move(session), clock_.NowMs()});
}

std::optional<std::int64_t> InlineRunner::DueAt(const Entry& entry) const {
    if (!entry.wake || !notBefore_) {
        return entry.wake;
    }
    return std::max(*entry.wake, notBefore_(*entry.session));
}

std::optional<std::int64_t> InlineRunner::Pump(std::int64_t nowMs) {
    std::optional<std::int64_t> next;
    for (Entry& entry : entries_) {
        if (const std::optional<std::int64_t> due = DueAt(entry); due && *due <= nowMs) {
            // A session's own time when it has one, as its thread would have seen the clock.
            entry.wake = entry.session->Step(notBefore_ ? *due : nowMs);
        }
        const std::optional<std::int64_t> due = DueAt(entry);
        if (due && (!next || *due < *next)) {
            next = due;
        }
    }
    return next;
}

std::vector<std::shared_ptr<DongleSession>> InlineRunner::TakeFinished() {
    std::vector<std::shared_ptr<DongleSession>> finished;
    std::erase_if(entries_, [&](Entry& entry) {
        if (entry.wake) {
            return false;
        }
        finished.push_back(std::move(entry.session));
        return true;
    });
    return finished;
}

void InlineRunner::StopAll() {
    for (Entry& entry : entries_) {
        entry.session->Interrupt(clock_.NowMs());
        entry.wake.reset();
    }
}

}  // namespace lunafer::cli
