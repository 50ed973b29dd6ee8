#include "diag/log.h"

#include <atomic>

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

std::string EscapedLine(std::string_view line) {
    constexpr char HEX[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += HEX[byte >> 4];
            shown += HEX[byte & 0x0F];
        }
    }
    return shown;
}

void Write(Category category, Level level, std::string_view line) {
    if (Sink* sink = g_sink.load(std::memory_order_acquire)) {
        sink->Write(category, level, EscapedLine(line));
    }
}

}  // namespace lunafer::diag
