// The recording reader on any file: it ends with an event stream or an error on a line it really
// read (or a cut at the last line), and every event it accepts writes back to a line that reads as
// the same event.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hid/record/recording_line.h"
#include "hid/record/recording_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    lunafer::record::RecordingReader reader(in);
    std::size_t lastLine = 0;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (;;) {
        lunafer::record::ReadStep step = reader.Next();
        if (const auto* error = std::get_if<lunafer::record::ReadError>(&step)) {
            if (error->line == 0 || error->line > lines || error->message.empty()) {
                std::abort();
            }
            break;
        }
        if (const auto* end = std::get_if<lunafer::record::EndOfRecording>(&step)) {
            // A cut names the last line, which no event came from.
            if (end->cutLine != 0 && (end->cutLine <= lastLine || end->cutLine != lines)) {
                std::abort();
            }
            break;
        }
        const auto& numbered = std::get<lunafer::record::NumberedEvent>(step);
        if (numbered.line <= lastLine || numbered.line > lines) {
            std::abort();
        }
        lastLine = numbered.line;
        const std::string line = lunafer::record::FormatLine(numbered.event);
        const lunafer::record::ParsedLine again = lunafer::record::ParseLine(line);
        if (!std::holds_alternative<lunafer::record::Event>(again) ||
            lunafer::record::FormatLine(std::get<lunafer::record::Event>(again)) != line) {
            std::abort();
        }
    }
    return 0;
}
