#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hid/device_change.h"
#include "hid/hid_device.h"
#include "hid/hid_system.h"
#include "protocol/hid_report.h"

namespace lunafer::record {

// The format versions this build writes and reads: 1 for one program's conversation with a
// dongle; 2 adds several dongles' conversations in one file (the station's), each line marked
// with whose it is, and the user's interrupt.
inline constexpr int RECORDING_FORMAT_VERSION = 1;
inline constexpr int STREAMS_FORMAT_VERSION = 2;

// Bounds a reader holds every file to, whatever the file claims.
inline constexpr std::size_t MAX_LINE_LENGTH = 16384;               // a listing of MAX_LISTED_PATHS paths
inline constexpr std::uint64_t MAX_RECORDING_BYTES = 512ULL << 20;  // days of polling
inline constexpr std::size_t MAX_LISTED_PATHS = 128;                // a USB bus holds at most 127 devices
inline constexpr std::size_t MAX_PATH_LENGTH = 1024;
inline constexpr std::size_t MAX_NAME_LENGTH = 64;
inline constexpr std::int64_t MAX_OFFSET_US = 366LL * 24 * 3600 * 1000000;  // a year
inline constexpr std::int64_t MAX_WAIT_US = 3600LL * 1000000;               // an hour
inline constexpr std::uint32_t MAX_DEVICE_NUMBER = 1000000;
inline constexpr std::uint32_t MAX_STREAM_NUMBER = 1000000;
inline constexpr int MAX_TIMEOUT_MS = 3600 * 1000;
inline constexpr std::uint64_t MAX_LEFT_OUT_LINES = 1000000000000ULL;  // years of polling

// `V:` the first event of every recording: who wrote it, where.
struct Header {
    int formatVersion = RECORDING_FORMAT_VERSION;
    std::string program;
    std::string programVersion;
    std::string platform;
};

// `L:` the dongle interfaces a listing gave (foreign interfaces are never recorded); none when
// the listing failed.
struct Listing {
    std::optional<std::vector<std::string>> paths;
};

// `O:` one open of a dongle interface. Opens are numbered from 1, failed ones included.
struct Opening {
    std::uint32_t device = 0;
    std::string path;
    OpenError error = OpenError::None;
};

// `W:` one output report written.
struct Written {
    std::uint32_t device = 0;
    int timeoutMs = 0;
    std::int64_t waitedUs = 0;
    bool ok = false;
    HidReport report{};
};

// `E:` one read: its bound, what it gave and the bytes that came.
struct ReadDone {
    std::uint32_t device = 0;
    int timeoutMs = 0;
    std::int64_t waitedUs = 0;
    ReadOutcome outcome;
    HidReport report{};  // the first outcome.count bytes came; the rest are zero
};

// `D:` a device arrival or removal-complete event, as the window received it (never None).
struct DeviceEvent {
    DeviceChange kind = DeviceChange::Arrival;
};

// `U:` a click on one of the window's buttons, by control id: it starts the writes that follow.
struct ButtonClick {
    int controlId = 0;
};

// `U: interrupt` the user stopped the program (Ctrl+C); the station ends its turns there.
struct UserInterrupt {};

// `C:` `lines` lines were left out here, to bound the recording's size (the web page keeps its
// session's start and its last hour); the time is that of the first line left out. What the
// program did meanwhile is not in the file, so a replay cannot go on past this line.
struct LeftOut {
    std::uint64_t lines = 0;
};

using EventBody =
    std::variant<Header, Listing, Opening, Written, ReadDone, DeviceEvent, ButtonClick, UserInterrupt, LeftOut>;

// One line of a recording: when it happened (microseconds from the start) and what. In a
// recording of several dongles (the station's), `stream` says whose conversation the line is:
// 0 the program's own (its listings, device events, the end), 1, 2, 3... one dongle's turn each.
struct Event {
    std::int64_t offsetUs = 0;
    EventBody body;
    std::uint32_t stream = 0;
};

}  // namespace lunafer::record
