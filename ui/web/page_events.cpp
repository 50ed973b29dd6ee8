#include "ui/web/page_events.h"

#include "ui/web/window_imports.h"

namespace lunafer::web {

PageEvent NextPageEvent() {
    std::int32_t words[3] = {};
    lunafer_next_event(words);
    return {static_cast<PageEventType>(words[0]), words[1], words[2]};
}

void PostPageEvent(const PageEvent& event, int delayMs) {
    lunafer_post_event(static_cast<std::int32_t>(event.type), event.a, event.b, delayMs);
}

}  // namespace lunafer::web
