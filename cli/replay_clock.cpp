#include "cli/replay_clock.h"

#include <algorithm>

namespace lunafer::cli {

std::int64_t ReplayClock::NowMs() {
    nowMs_ = std::max(nowMs_, session_.NowUs() / 1000);
    return nowMs_;
}

bool ReplayClock::Sleep(int ms) {
    nowMs_ = NowMs() + std::max(ms, 0);
    if (speed_ > 0 && ms > 0) {
        real_.Sleep(static_cast<int>(std::min<std::int64_t>(record::AtSpeed(ms, speed_), 1 << 30)));
    }
    return !Interrupted();
}

bool ReplayClock::Interrupted() {
    return real_.Interrupted() || session_.departure();
}

}  // namespace lunafer::cli
