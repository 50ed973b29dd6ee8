#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/clock.h"
#include "cli/station/dongle_session.h"

namespace lunafer::cli {

// Runs the station's sessions side by side.
class SessionRunner {
public:
    virtual ~SessionRunner() = default;
    virtual void Start(std::shared_ptr<DongleSession> session) = 0;
    // Steps what is due at `nowMs` (for runners that step on the caller's thread); when something
    // is due next, if the caller must step it.
    virtual std::optional<std::int64_t> Pump(std::int64_t nowMs) = 0;
    // Sessions that are done and that no thread touches any more.
    virtual std::vector<std::shared_ptr<DongleSession>> TakeFinished() = 0;
    // Interrupts every running session and waits until each is done.
    virtual void StopAll() = 0;
};

// One thread per session: a dongle that stalls (a write stuck until its bound, a silent dongle)
// holds up only its own thread.
class ThreadedRunner final : public SessionRunner {
public:
    explicit ThreadedRunner(Clock& clock) : clock_(clock) {}
    ~ThreadedRunner() override { StopAll(); }
    ThreadedRunner(const ThreadedRunner&) = delete;
    ThreadedRunner& operator=(const ThreadedRunner&) = delete;

    void Start(std::shared_ptr<DongleSession> session) override;
    std::optional<std::int64_t> Pump(std::int64_t /*nowMs*/) override { return std::nullopt; }
    std::vector<std::shared_ptr<DongleSession>> TakeFinished() override;
    void StopAll() override;

private:
    struct Worker {
        std::shared_ptr<DongleSession> session;
        std::thread thread;
        bool done = false;  // guarded by mutex_
    };
    void Work(Worker& worker);

    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::list<Worker> workers_;  // a list: a worker's address stays valid for its thread
};

// Steps every session on the caller's thread, in the order of their due times: deterministic, for
// tests on a fake clock, for the virtual dongle, whose I/O never blocks, and for a replay.
class InlineRunner final : public SessionRunner {
public:
    // A session's own time, before which its next step may not come: in a replay, where its
    // recorded conversation stands (a thread of its own would have been busy until then).
    using NotBefore = std::function<std::int64_t(const DongleSession& session)>;

    explicit InlineRunner(Clock& clock, NotBefore notBefore = {}) : clock_(clock), notBefore_(std::move(notBefore)) {}

    void Start(std::shared_ptr<DongleSession> session) override;
    std::optional<std::int64_t> Pump(std::int64_t nowMs) override;
    std::vector<std::shared_ptr<DongleSession>> TakeFinished() override;
    void StopAll() override;

private:
    struct Entry {
        std::shared_ptr<DongleSession> session;
        std::optional<std::int64_t> wake;
    };
    std::optional<std::int64_t> DueAt(const Entry& entry) const;

    Clock& clock_;
    NotBefore notBefore_;
    std::vector<Entry> entries_;
};

}  // namespace lunafer::cli
