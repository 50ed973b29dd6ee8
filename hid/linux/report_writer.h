#pragma once

#include <memory>

#include "hid/linux/owned_fd.h"
#include "protocol/hid_report.h"

namespace lunafer::linux_hid {

// Writes reports to a node on a thread of its own, so the caller waits at most its bound whatever
// the kernel does: a hidraw write blocks until the USB transfer ends, after up to 5 s, and cannot
// be cancelled. One write at a time: a write that comes while the last one is still in the kernel
// fails at once, so no backlog builds up. The thread keeps the node open until its write has
// returned; destroying the writer never waits for that.
class ReportWriter {
public:
    explicit ReportWriter(std::shared_ptr<const OwnedFd> node);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // True when the whole report was written within `timeoutMs` (negative: no limit).
    bool Write(const HidReport& report, int timeoutMs);

private:
    struct Shared;

    bool StartThread();
    static void WriteLoop(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    bool threadStarted_ = false;
};

}  // namespace lunafer::linux_hid
