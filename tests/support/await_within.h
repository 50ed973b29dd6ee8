#pragma once

#include <chrono>
#include <thread>

namespace lunafer::testing {

// Waits until `condition` holds, checking every few milliseconds; false once `bound` has passed.
// For tests that watch real threads or processes, where a condition, not a sleep, says when to go on.
template <typename Condition>
bool AwaitWithin(std::chrono::seconds bound, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace lunafer::testing
