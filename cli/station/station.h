#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "cli/clock.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/station/record_sink.h"
#include "cli/station/session_runner.h"
#include "hid/device_events.h"
#include "hid/hid_system.h"
#include "text/device_text.h"

namespace lunafer::cli {

// What the station runs against; the composition root picks each part.
struct StationSetup {
    HidSystem& hid;  // called from the sessions' threads too: the root makes it safe for that
    Clock& clock;
    Console& console;
    DeviceEvents& events;  // the machine's hot-plug events, each taken in from inside its Wait
    SessionRunner& runner;
    RecordSink* records = nullptr;         // the log file or the database; null without --log
    std::function<std::int64_t()> unixMs;  // wall time of the records, in ms since 1970 (UTC)
    // The HID system of each dongle's turn, numbered 1, 2, 3... in the order they start (a
    // recording or replay keeps each turn's conversation apart); without it every turn uses `hid`.
    std::function<std::shared_ptr<HidSystem>(std::uint32_t session)> sessionHid = {};
    DeviceTextRule deviceText = &Utf8OrLatin1;  // how the dongle's texts are read: the platform's rule
};

// Delay before an interface that was listed at a removal is paired again with --repeat.
inline constexpr int REPEAT_PAUSE_MS = 2000;
// How often the live table is redrawn, and the longest wait between looks at Ctrl+C.
inline constexpr int BOARD_REFRESH_MS = 100;

// `lunaferctl station`: pairs every dongle interface that appears until Ctrl+C, each on its own,
// and prints (and logs) one record per outcome. Returns the exit code.
int RunStation(const Options& options, StationSetup& setup);

}  // namespace lunafer::cli
