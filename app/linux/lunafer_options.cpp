#include "app/linux/lunafer_options.h"

#include "options/option_table.h"

namespace lunafer::app {
namespace {

using options::Value;

// Qt's own options are written "-platform" as well as "--platform": so may lunafer's be.
constexpr options::Syntax QT_SYNTAX{.singleDashWords = true, .endOfOptions = true};

const options::Table<LunaferOptions>& Table() {
    static const options::Table<LunaferOptions> table(
        QT_SYNTAX,
        {
            {{.name = "--help", .alias = "-h", .help = "show this text"},
             [](LunaferOptions& o, const Value&) { o.help = true; }},
            {{.name = "--version", .alias = "-v", .help = "show the version"},
             [](LunaferOptions& o, const Value&) { o.version = true; }},
            {{.name = "--simulate",
              .help = "run against a virtual dongle instead of the real one; its context menu\n"
                      "(right click, Menu key or Shift+F10) unplugs and plugs it in"},
             [](LunaferOptions& o, const Value&) { o.simulate = true; }},
            {{.name = "--verbose", .help = "write the window's debug lines to standard error"},
             [](LunaferOptions& o, const Value&) { o.verbose = true; }},
            {stack::RECORD_OPTION, [](LunaferOptions& o, const Value& v) { o.recordFile = std::string(v.text); }},
            {stack::REPLAY_OPTION, [](LunaferOptions& o, const Value& v) { o.replayFile = std::string(v.text); }},
            {stack::REPLAY_SPEED_OPTION, [](LunaferOptions& o, const Value& v) { o.replaySpeed = v.number; }},
        });
    return table;
}

std::string Usage(const std::string& message) {
    return message + "\nTry 'lunafer --help'.\n";
}

}  // namespace

std::variant<LunaferOptions, std::string> ParseLunaferOptions(std::span<const std::string_view> arguments) {
    LunaferOptions options;
    const options::Reading read = Table().Read(arguments, options, [](std::string_view) {
        return std::optional<std::string>("lunafer takes no arguments, only options.");
    });
    if (read.mistake) {
        return Usage(*read.mistake);
    }
    if (options.help || options.version) {
        return options;
    }
    if (options.replayFile && (options.simulate || options.recordFile)) {
        return Usage("--replay plays a recording back on its own: it takes neither --simulate nor --record.");
    }
    if (std::optional<std::string> unmet = read.UnmetNeed()) {
        return Usage(*unmet);
    }
    return options;
}

std::string LunaferHelpText() {
    options::HelpLists lists;
    lists.Add(Table().options(), "Options");
    return "Usage: lunafer [OPTIONS]\n\n"
           "Pairs a Lunafer USB receiver dongle with its wireless keyboard.\n"
           "Without options it opens the pairing window for the dongle that is plugged in.\n"
           "Qt's own options (-platform, -style, -display, ...) are accepted too.\n\n" +
           lists.Text();
}

std::span<const options::Option> LunaferOptionTable() {
    return Table().options();
}

}  // namespace lunafer::app
