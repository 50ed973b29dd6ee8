#include "app/win32/window_options.h"

#include <string_view>
#include <vector>

#include "hid/record/record_replay.h"
#include "options/option_table.h"
#include "text/shown_argument.h"

namespace lunafer::win32 {
namespace {

using options::Value;

void AppendUtf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(static_cast<unsigned char>(bits))); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | ((c >> 18) & 0x07));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

// An argument as the option table reads it, in UTF-8. A lone surrogate keeps its three bytes (no
// valid UTF-8 has them, so a message shows them escaped), and the file name comes back whole.
std::string ToUtf8(std::wstring_view wide) {
    std::string out;
    for (std::size_t at = 0; at < wide.size(); ++at) {
        auto c = static_cast<char32_t>(wide[at]);
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[++at]) - 0xDC00);
        }
        AppendUtf8(out, c);
    }
    return out;
}

// The way back, for what ToUtf8 wrote and for the table's messages.
std::wstring ToWide(std::string_view utf8) {
    std::wstring out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3Fu);
        }
        at += length;
        if (c >= 0x10000 && sizeof(wchar_t) == 2) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

struct Reading {
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;
    double replaySpeed = record::DEFAULT_REPLAY_SPEED;
    bool verbose = false;
};

const options::Table<Reading>& Table() {
    static const options::Table<Reading> table(
        {},
        {
            {record::RECORD_OPTION, [](Reading& r, const Value& v) { r.recordFile = std::string(v.text); }},
            {record::REPLAY_OPTION, [](Reading& r, const Value& v) { r.replayFile = std::string(v.text); }},
            {record::REPLAY_SPEED_OPTION, [](Reading& r, const Value& v) { r.replaySpeed = v.number; }},
            {{.name = "--verbose", .help = "write every layer's debug lines to the debugger output and standard error"},
             [](Reading& r, const Value&) { r.verbose = true; }},
        });
    return table;
}

std::wstring Usage() {
    options::HelpLists lists;
    lists.Add(Table().options(), "");
    std::string text =
        "\n\nUsage: Lunafer.exe [--verbose] [--record FILE | --replay FILE [--replay-speed N]]\n" + lists.Text();
    text.pop_back();  // the box ends with the last line
    return ToWide(text);
}

}  // namespace

WindowOptions ParseWindowOptions(std::span<const std::wstring> arguments) {
    std::vector<std::string> utf8;
    for (const std::wstring& argument : arguments) {
        utf8.push_back(ToUtf8(argument));
    }
    const std::vector<std::string_view> views(utf8.begin(), utf8.end());
    Reading reading;
    const options::Reading read = Table().Read(views, reading, [](std::string_view word) {
        return std::optional<std::string>("Unknown argument '" + ShownArgument(word) + "'.");
    });
    WindowOptions options;
    std::optional<std::string> mistake = read.mistake;
    if (!mistake && reading.recordFile && reading.replayFile) {
        mistake = "--replay plays a recording back on its own: it takes no --record.";
    }
    if (!mistake) {
        mistake = read.UnmetNeed();
    }
    if (mistake) {
        options.error = ToWide(*mistake) + Usage();
        return options;
    }
    if (reading.recordFile) {
        options.recordFile = ToWide(*reading.recordFile);
    }
    if (reading.replayFile) {
        options.replayFile = ToWide(*reading.replayFile);
    }
    options.replaySpeed = reading.replaySpeed;
    options.verbose = reading.verbose;
    return options;
}

}  // namespace lunafer::win32
