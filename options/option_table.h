#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options/option.h"

namespace lunafer::options {

// How a program's arguments are written besides "--name value" and "--name=value".
struct Syntax {
    bool singleDashWords = false;  // "-name" stands for "--name", as Qt's own options are written
    bool endOfOptions = false;     // "--" ends the options: every argument after it is a word
};

// An argument that is not an option (a command, say): nothing when the program takes it, else
// what is wrong with it.
using WordReader = std::function<std::optional<std::string>(std::string_view word)>;

// What reading the arguments found: the first mistake, and the options given in their order.
struct Reading {
    std::optional<std::string> mistake;  // arguments named in it are shown escaped (ShownArgument)
    std::vector<Option> given;           // copies: a reading may outlive the table it was read by

    bool Gave(std::string_view name) const;
    // The last option given without the option it needs: "--sim-seed needs --simulate."
    std::optional<std::string> UnmetNeed() const;
};

// Reads `arguments` by `table`: each option with its value, checked against its row, goes to
// `take`; every other argument to `word`. The first mistake ends the reading.
Reading ReadArguments(std::span<const Option> table, const Syntax& syntax, std::span<const std::string_view> arguments,
                      const std::function<void(std::size_t row, const Value& value)>& take, const WordReader& word);

// A program's options, each with what it does to the program's settings.
template <typename Target>
class Table {
public:
    struct Row {
        Option option;
        void (*apply)(Target& target, const Value& value);
    };

    Table(Syntax syntax, std::vector<Row> rows) : syntax_(syntax), rows_(std::move(rows)) {
        for (const Row& row : rows_) {
            options_.push_back(row.option);
        }
    }

    std::span<const Option> options() const { return options_; }

    Reading Read(std::span<const std::string_view> arguments, Target& target, const WordReader& word) const {
        return ReadArguments(
            options_, syntax_, arguments, [&](std::size_t row, const Value& value) { rows_[row].apply(target, value); },
            word);
    }

private:
    Syntax syntax_;
    std::vector<Row> rows_;
    std::vector<Option> options_;
};

// How --help writes an option: "--timeout SECONDS", "--help, -h", "--sim-firmware new|old".
std::string Written(const Option& option);

// --help's lists: under each heading, one entry a line, the help texts in one column.
class HelpLists {
public:
    void Add(std::string_view heading, std::string entry, std::string_view help);
    // Each option under its section, or under `heading` when it names none.
    void Add(std::span<const Option> options, std::string_view heading);
    std::string Text() const;

private:
    struct Line {
        std::string entry;
        std::string_view help;
    };
    std::vector<std::pair<std::string, std::vector<Line>>> lists_;
};

}  // namespace lunafer::options
