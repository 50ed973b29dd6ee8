#include "diag/log.h"

#include <atomic>

#include "text/shown_text.h"

namespace lunafer::diag {
namespace {

std::atomic<Sink*> g_sink{nullptr};

}  // namespace

std::string_view CategoryName(Category category) {
    switch (category) {
        case Category::Dialog:
            return "lunafer.dialog";
        case Category::Hid:
            return "lunafer.hid";
        case Category::Record:
            return "lunafer.record";
        case Category::Station:
            return "lunafer.station";
    }
    return "lunafer";
}

void InstallSink(Sink* sink) {
    g_sink.store(sink, std::memory_order_release);
}

bool Enabled(Category category, Level level) {
    const Sink* sink = g_sink.load(std::memory_order_acquire);
    return sink != nullptr && sink->Enabled(category, level);
}

void Write(Category category, Level level, std::string_view line) {
    if (Sink* sink = g_sink.load(std::memory_order_acquire)) {
        sink->Write(category, level, EscapedLine(line));
    }
}

}  // namespace lunafer::diag
