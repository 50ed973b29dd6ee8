#pragma once

#include "options/option.h"

// The record and replay options, the same in every program's table, with the replay's speeds.
namespace lunafer::stack {

// --replay-speed: 1 waits as recorded, 2 twice as fast, 0 not at all. Slower than a hundredth, a
// second of the recording would take minutes: no one means that.
inline constexpr double DEFAULT_REPLAY_SPEED = 1.0;
inline constexpr double MIN_REPLAY_SPEED = 0.01;
inline constexpr double MAX_REPLAY_SPEED = 1000.0;

inline constexpr options::Option RECORD_OPTION{
    .name = "--record",
    .takes = options::Takes::Text,
    .value = "FILE",
    .what = "a file name",
    .help = "write the dongle's side of the session to FILE (for a bug report)",
};
inline constexpr options::Option REPLAY_OPTION{
    .name = "--replay",
    .takes = options::Takes::Text,
    .value = "FILE",
    .what = "a file name",
    .help = "play a recording back instead of using a dongle",
};
inline constexpr options::Option REPLAY_SPEED_OPTION{
    .name = "--replay-speed",
    .takes = options::Takes::Factor,
    .value = "N",
    .what = "a factor",
    .min = 0,
    .max = MAX_REPLAY_SPEED,
    .minNote = "(no waits)",
    .leastOther = MIN_REPLAY_SPEED,
    .needs = "--replay",
    .help = "with --replay: 1 waits as recorded (default), 2 twice as fast, 0 not at all",
};

}  // namespace lunafer::stack
