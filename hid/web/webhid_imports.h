#pragma once

#include <cstdint>

// The page's WebHID bridge (hid/web/webhid_bridge.js) as the WebAssembly side calls it
// (hid/web/library_webhid.js). The calls marked async suspend the program (Asyncify) until the
// browser's promise settles; the page never calls into the program meanwhile.
extern "C" {

// Turns the bridge's arrivals and removals on (1) or off (0), and closes every device it opened
// when turned off.
void lunafer_hid_activate(int active);

// Async. Writes the listing's numbers (see DecodeListing) into `words`; the count written, or -1
// when the browser refused the listing. Interfaces that do not fit are left out.
int lunafer_hid_list(std::int32_t* words, int capacity);

// Tells the page which interfaces of the last listing are dongles (the interface rule), for its
// notices and menu: `count` numbers.
void lunafer_hid_dongles(const std::uint32_t* numbers, int count);

// Async. Opens interface `number`: a handle above 0, or minus an OpenError.
int lunafer_hid_open(std::uint32_t number);

// Stops delivering the handle's reports and closes its device; returns at once.
void lunafer_hid_close(int handle);

// Async. Sends the 64-byte `report` (report id first), waiting at most `timeoutMs`: 1 when the
// browser took it, 0 when it failed, timed out, or an earlier write is still pending.
int lunafer_hid_write(int handle, const std::uint8_t* report, int timeoutMs);

// Async. Takes the handle's oldest queued report, or waits for one at most `timeoutMs` (negative:
// no limit). The report, as [report id, data...], lands in `buffer` (64 bytes): its byte count.
// -1: the device is gone or was closed; -2: nothing came in time (the buffer is untouched).
int lunafer_hid_read(int handle, std::uint8_t* buffer, int timeoutMs);
}
