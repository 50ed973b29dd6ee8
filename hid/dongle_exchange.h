#pragma once

namespace lunafer {

// The dongle the program looks for and the pace of its exchanges with it: the window and
// lunaferctl both take them from here, so they find the same interface and wait alike.

// The wanted ids, in the form the path rule compares (see MatchDevicePath).
inline constexpr const char* WANTED_VID = "0x1FC9";
inline constexpr const char* WANTED_PID = "0xE8D8";

// Milliseconds between two status polls.
inline constexpr int POLL_INTERVAL_MS = 400;
// One read's wait for an identification reply, and for the status reply of a poll.
inline constexpr int INFO_READ_TIMEOUT_MS = 200;
inline constexpr int STATUS_READ_TIMEOUT_MS = 30;
// How long a device arrival is given to settle before the interfaces are looked for.
inline constexpr unsigned ARRIVAL_SETTLE_MS = 500;
// In a replay a window's thread never sleeps longer than a poll period at once, whatever the
// speed or the recording says: the window must not freeze. The replay's own waits (a write's,
// a read's) are held to it too (ReplaySession::SetLongestSleep).
inline constexpr unsigned LONGEST_REPLAY_SLEEP_MS = POLL_INTERVAL_MS;

}  // namespace lunafer
