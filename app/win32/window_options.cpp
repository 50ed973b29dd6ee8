#include "app/win32/window_options.h"

#include <string_view>
#include <vector>

#include "options/option_table.h"
#include "stack/stack_options.h"
#include "text/shown_text.h"
#include "text/utf8.h"

namespace lunafer::win32 {
namespace {

using options::Value;

struct Reading {
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;
    double replaySpeed = stack::DEFAULT_REPLAY_SPEED;
    bool verbose = false;
};

const options::Table<Reading>& Table() {
    static const options::Table<Reading> table(
        {},
        {
            {stack::RECORD_OPTION, [](Reading& r, const Value& v) { r.recordFile = std::string(v.text); }},
            {stack::REPLAY_OPTION, [](Reading& r, const Value& v) { r.replayFile = std::string(v.text); }},
            {stack::REPLAY_SPEED_OPTION, [](Reading& r, const Value& v) { r.replaySpeed = v.number; }},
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
    return Wtf8ToWide(text);
}

}  // namespace

WindowOptions ParseWindowOptions(std::span<const std::wstring> arguments) {
    // In UTF-8 for the option table; a file's name comes back whole (see WideToWtf8).
    std::vector<std::string> utf8;
    for (const std::wstring& argument : arguments) {
        utf8.push_back(WideToWtf8(argument));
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
        options.error = Wtf8ToWide(*mistake) + Usage();
        return options;
    }
    if (reading.recordFile) {
        options.recordFile = Wtf8ToWide(*reading.recordFile);
    }
    if (reading.replayFile) {
        options.replayFile = Wtf8ToWide(*reading.replayFile);
    }
    options.replaySpeed = reading.replaySpeed;
    options.verbose = reading.verbose;
    return options;
}

}  // namespace lunafer::win32
