#include "cli/utc_time.h"

#include <chrono>
#include <cstdio>

namespace lunafer::cli {

std::string IsoUtcTime(std::int64_t unixMs) {
    using namespace std::chrono;
    const sys_seconds time{seconds{unixMs / 1000}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buffer;
}

namespace {

// The whole number of `digits` digits at `at`, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text) {
    using namespace std::chrono;
    if (text.ends_with('Z')) {
        text.remove_suffix(1);
    }
    // YYYY-MM-DD, then THH:MM, then :SS.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) {
        return std::nullopt;
    }
    const int y = Digits(text, 0, 4);
    const int mo = Digits(text, 5, 2);
    const int d = Digits(text, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int h = 0;
    int mi = 0;
    int s = 0;
    if (text.size() >= 16) {
        h = Digits(text, 11, 2);
        mi = Digits(text, 14, 2);
        if ((text[10] != 'T' && text[10] != ' ') || text[13] != ':' || h < 0 || h > 23 || mi < 0 || mi > 59) {
            return std::nullopt;
        }
    }
    if (text.size() == 19) {
        s = Digits(text, 17, 2);
        if (text[16] != ':' || s < 0 || s > 59) {
            return std::nullopt;
        }
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    const sys_seconds at = sys_days{date} + hours{h} + minutes{mi} + seconds{s};
    return at.time_since_epoch().count();
}

}  // namespace lunafer::cli
