#include "app/cli/system_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/cli/terminal.h"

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
    const std::int64_t end = NowMs() + ms;
    for (std::int64_t now = NowMs(); now < end; now = NowMs()) {
        if (InterruptRequested()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(SLICE_MS, end - now)));
    }
    return !InterruptRequested();
}

bool SystemClock::Interrupted() {
    return InterruptRequested();
}

}  // namespace lunafer::cli
