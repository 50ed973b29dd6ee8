#include "cli/platform/system_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/platform/terminal.h"

namespace lunafer::cli {
namespace {

// How soon a sleep notices Ctrl+C.
constexpr int SLICE_MS = 20;

}  // namespace

std::int64_t SystemClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SystemClock::Sleep(int ms) {
    return SleepUs(std::int64_t{ms} * 1000);
}

bool SystemClock::SleepUs(std::int64_t us) {
    using namespace std::chrono;
    // A year: longer than anything waits, short enough for the clock's arithmetic.
    constexpr std::int64_t LONGEST_US = 366LL * 24 * 3600 * 1000000;
    const steady_clock::time_point end =
        steady_clock::now() + microseconds(std::clamp<std::int64_t>(us, 0, LONGEST_US));
    for (steady_clock::time_point now = steady_clock::now(); now < end; now = steady_clock::now()) {
        if (InterruptRequested()) {
            return false;
        }
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(SLICE_MS), end - now));
    }
    return !InterruptRequested();
}

bool SystemClock::Interrupted() {
    return InterruptRequested();
}

}  // namespace lunafer::cli
