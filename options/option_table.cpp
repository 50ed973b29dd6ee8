#include "options/option_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "text/shown_text.h"

namespace lunafer::options {
namespace {

// An entry longer than this has its help on the next line, so that one long entry does not push
// every help text to the right.
constexpr std::size_t MAX_ENTRY_IN_COLUMN = 24;

std::string Quoted(std::string_view argument) {
    return "'" + ShownArgument(argument) + "'";
}

std::string Number(double value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.15g", value);
    return std::string(text, static_cast<std::size_t>(length));
}

// What a value option takes, as its error says it: "whole seconds from 1 to 3600".
std::string Takes(const Option& option) {
    if (option.takes == Takes::Word) {
        std::string words;
        for (std::size_t i = 0; i < option.words.size(); ++i) {
            words += (i == 0 ? "" : i + 1 == option.words.size() ? " or " : ", ") + Quoted(option.words[i]);
        }
        return words;
    }
    const std::string least =
        Number(option.min) + (option.minNote.empty() ? std::string() : " " + std::string(option.minNote));
    if (option.leastOther > option.min) {
        return std::string(option.what) + " of " + least + " or from " + Number(option.leastOther) + " to " +
               Number(option.max);
    }
    return std::string(option.what) + " from " + least + " to " + Number(option.max);
}

// The value checked against its row; what is wrong with it otherwise.
std::optional<std::string> Check(const Option& option, std::string_view text, Value& value) {
    value.text = text;
    const auto wrong = [&] {
        return std::string(option.name) + " takes " + Takes(option) + ", not " + Quoted(text) + ".";
    };
    switch (option.takes) {
        case Takes::Nothing:
            return std::nullopt;
        case Takes::Text:
            if (text.empty()) {
                return std::string(option.name) + " needs " + std::string(option.what) + ".";
            }
            return std::nullopt;
        case Takes::Whole: {
            long long whole = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
            if (error != std::errc() || end != text.data() + text.size() || static_cast<double>(whole) < option.min ||
                static_cast<double>(whole) > option.max) {
                return wrong();
            }
            value.number = static_cast<double>(whole);
            return std::nullopt;
        }
        case Takes::Factor: {
            double factor = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(factor >= option.min) ||
                factor > option.max || (factor > option.min && factor < option.leastOther)) {
                return wrong();
            }
            value.number = factor;
            return std::nullopt;
        }
        case Takes::Word: {
            const auto found = std::find(option.words.begin(), option.words.end(), text);
            if (found == option.words.end()) {
                return wrong();
            }
            value.word = static_cast<std::size_t>(found - option.words.begin());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The row an option's name picks: its name or alias, and with single-dash words "-name" as
// "--name".
std::optional<std::size_t> Find(std::span<const Option> table, const Syntax& syntax, std::string_view name) {
    for (std::size_t row = 0; row < table.size(); ++row) {
        const Option& option = table[row];
        if (name == option.name || (!option.alias.empty() && name == option.alias) ||
            (syntax.singleDashWords && !name.starts_with("--") && name.substr(1) == option.name.substr(2))) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace

bool Reading::Gave(std::string_view name) const {
    return std::any_of(given.begin(), given.end(), [name](const Option& option) { return option.name == name; });
}

std::optional<std::string> Reading::UnmetNeed() const {
    for (auto it = given.rbegin(); it != given.rend(); ++it) {
        const Option& option = *it;
        if (!option.needs.empty() && !Gave(option.needs)) {
            return std::string(option.name) + " needs " + std::string(option.needs) + ".";
        }
    }
    return std::nullopt;
}

Reading ReadArguments(std::span<const Option> table, const Syntax& syntax, std::span<const std::string_view> arguments,
                      const std::function<void(std::size_t row, const Value& value)>& take, const WordReader& word) {
    Reading reading;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size() && !reading.mistake; ++at) {
        const std::string_view argument = arguments[at];
        if (syntax.endOfOptions && !optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            reading.mistake = word(argument);
            continue;
        }
        // A single-dash argument is one of the aliases as a whole, unless it stands for a long name.
        const bool longForm = argument.starts_with("--") || syntax.singleDashWords;
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        if (const std::size_t eq = argument.find('='); longForm && eq != std::string_view::npos) {
            name = argument.substr(0, eq);
            inlineValue = argument.substr(eq + 1);
        }
        const std::optional<std::size_t> row = Find(table, syntax, name);
        if (!row) {
            reading.mistake = "Unknown option " + Quoted(name) + ".";
            continue;
        }
        const Option& option = table[*row];
        std::string_view text;
        if (option.takes == Takes::Nothing) {
            if (inlineValue) {
                reading.mistake = "Option " + ShownArgument(name) + " takes no value.";
                continue;
            }
        } else if (inlineValue) {
            text = *inlineValue;
        } else if (at + 1 < arguments.size()) {
            text = arguments[++at];
        } else {
            reading.mistake = "Option " + ShownArgument(name) + " needs a value.";
            continue;
        }
        Value value;
        if ((reading.mistake = Check(option, text, value))) {
            continue;
        }
        reading.given.push_back(option);
        take(*row, value);
    }
    return reading;
}

std::string Written(const Option& option) {
    std::string written(option.name);
    if (!option.alias.empty()) {
        written += ", " + std::string(option.alias);
    }
    if (option.takes == Takes::Nothing) {
        return written;
    }
    if (!option.value.empty() || option.words.empty()) {
        return written + " " + std::string(option.value);
    }
    written += " ";
    for (std::size_t i = 0; i < option.words.size(); ++i) {
        written += (i == 0 ? "" : "|") + std::string(option.words[i]);
    }
    return written;
}

void HelpLists::Add(std::string_view heading, std::string entry, std::string_view help) {
    auto list = std::find_if(lists_.begin(), lists_.end(), [heading](const auto& l) { return l.first == heading; });
    if (list == lists_.end()) {
        list = lists_.insert(lists_.end(), {std::string(heading), {}});
    }
    list->second.push_back({std::move(entry), help});
}

void HelpLists::Add(std::span<const Option> options, std::string_view heading) {
    for (const Option& option : options) {
        Add(option.section.empty() ? heading : option.section, Written(option), option.help);
    }
}

std::string HelpLists::Text() const {
    std::size_t widest = 0;
    for (const auto& [heading, lines] : lists_) {
        for (const Line& line : lines) {
            if (line.entry.size() <= MAX_ENTRY_IN_COLUMN) {
                widest = std::max(widest, line.entry.size());
            }
        }
    }
    const std::string indent(2 + widest + 2, ' ');
    std::string text;
    for (const auto& [heading, lines] : lists_) {
        if (!text.empty()) {
            text += "\n";
        }
        if (!heading.empty()) {
            text += heading + ":\n";
        }
        for (const Line& line : lines) {
            std::string row = "  " + line.entry;
            row += row.size() < indent.size() ? std::string(indent.size() - row.size(), ' ') : "\n" + indent;
            std::string_view help = line.help;
            for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
                row += std::string(help.substr(0, end)) + "\n" + indent;
            }
            text += row + std::string(help) + "\n";
        }
    }
    return text;
}

}  // namespace lunafer::options
