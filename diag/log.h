#pragma once

#include <string>
#include <string_view>

namespace lunafer::diag {

// What a line is about. Each has a name a user turns on ("lunafer.hid").
enum class Category {
    Dialog,   // the window's own debug lines
    Hid,      // listings, opens and their errors, the reports written and read
    Record,   // recordings and replays
    Station,  // lunaferctl station: each dongle's arrival, session and outcome
};
inline constexpr Category ALL_CATEGORIES[] = {Category::Dialog, Category::Hid, Category::Record, Category::Station};

enum class Level {
    Debug,    // off unless asked for (--verbose)
    Warning,  // shown by default
};

std::string_view CategoryName(Category category);

// Where lines go: set by the front end. Called from any thread (the station runs one per dongle).
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool Enabled(Category category, Level level) const = 0;
    // One line, without its line end.
    virtual void Write(Category category, Level level, std::string_view line) = 0;
};

// The front end installs its sink once at start, before any thread is started, and removes it
// (nullptr) before the sink goes away. Without a sink nothing is written.
void InstallSink(Sink* sink);

bool Enabled(Category category, Level level);
// Hands the line to the sink with every byte outside printable ASCII written as \xNN
// (EscapedLine, text/shown_text.h): a path or a recording's text cannot steer the terminal.
void Write(Category category, Level level, std::string_view line);

inline bool DebugOn(Category category) {
    return Enabled(category, Level::Debug);
}

// A debug line made by `make` only when the category's debug lines are on, so that a line costs
// nothing but the check when they are off.
template <typename Make>
void Debug(Category category, Make&& make) {
    if (DebugOn(category)) {
        const std::string line = make();
        Write(category, Level::Debug, line);
    }
}

inline void Warning(Category category, std::string_view line) {
    if (Enabled(category, Level::Warning)) {
        Write(category, Level::Warning, line);
    }
}

}  // namespace lunafer::diag
