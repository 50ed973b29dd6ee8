#pragma once

#include <cstdint>

// The page's event queue, which the program waits on as a Windows GUI thread waits on its message
// queue. The page's scripts post events (timer ticks, clicks, device arrivals and removals, menu
// choices); the program takes them one at a time. The numbers are shared with
// ui/web/event_queue.js.
namespace lunafer::web {

enum class PageEventType : std::int32_t {
    // Window events: the dialog's handlers take them, also inside a message box's loop.
    Timer = 1,         // a: timer id
    DeviceChange = 2,  // a: a DeviceChange, Arrival or Removal
    Click = 3,         // a: control id
    SysCommand = 4,    // a: command id
    BoxClosed = 5,     // a: box number
    // Page events: the composition root takes them between the dialog's handlers.
    UseWebHid = 100,
    UseVirtualDongle = 101,
    OpenRecording = 102,  // a: the file's token
    SaveRecording = 103,
    UnplugVirtualDongle = 104,
    PlugVirtualDongle = 105,
    ReplayDeparted = 106,
    ReplayEnded = 107,
};

struct PageEvent {
    PageEventType type = PageEventType::Timer;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

inline bool IsWindowEvent(const PageEvent& event) {
    return static_cast<std::int32_t>(event.type) < 100;
}

// Suspends the program until the page has an event (Asyncify).
PageEvent NextPageEvent();
// Queues an event, after `delayMs` when it is above 0.
void PostPageEvent(const PageEvent& event, int delayMs = 0);

}  // namespace lunafer::web
