#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "protocol/hid_report.h"

namespace lunafer::sim {

// The output reports that reached a virtual interface: how many in all, and the last KEPT of them
// for a test to look at. Bounded, so that a virtual dongle left polling for a day (216,000 polls
// at 400 ms) holds 4 KiB, not 14 MB.
class WrittenReports {
public:
    static constexpr std::size_t KEPT = 64;

    void Add(const HidReport& report) { ring_[count_++ % KEPT] = report; }

    // Every report written since the interface was added.
    std::size_t count() const { return count_; }
    // The last reports, at most KEPT, oldest first.
    std::vector<HidReport> last() const {
        std::vector<HidReport> reports;
        for (std::size_t i = count_ > KEPT ? count_ - KEPT : 0; i < count_; ++i) {
            reports.push_back(ring_[i % KEPT]);
        }
        return reports;
    }
    // The latest report; only when count() > 0.
    const HidReport& latest() const { return ring_[(count_ - 1) % KEPT]; }

private:
    std::array<HidReport, KEPT> ring_{};
    std::size_t count_ = 0;
};

}  // namespace lunafer::sim
