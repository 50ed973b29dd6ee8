#pragma once

#include <span>
#include <string_view>

namespace lunafer::options {

// What an option takes after its name: nothing (a flag), a text that may not be empty, a whole
// number or a decimal factor within bounds, or one of a few words.
enum class Takes { Nothing, Text, Whole, Factor, Word };

// One option of a program: how it is written, what it takes, and its line in --help. A program
// lists its options in one table, which reads the arguments and writes --help; the bash completion
// and the man pages are checked against it.
struct Option {
    std::string_view name{};   // "--timeout"
    std::string_view alias{};  // "-h", or empty
    Takes takes = Takes::Nothing;
    std::string_view value{};  // how --help names the value ("SECONDS"); a Word option's words when empty
    std::string_view what{};   // Text: what it needs ("a file name"); Whole, Factor: its unit ("whole seconds")
    double min = 0;            // Whole, Factor: the bounds, both allowed
    double max = 0;
    std::string_view minNote{};  // said after the least value: "(no waits)"
    double leastOther = 0;       // Factor: when above `min`, the least value besides it (min stands alone)
    std::span<const std::string_view> words{};  // Word: the words it takes
    std::string_view needs{};                   // an option without which this one means nothing
    std::string_view section{};                 // the heading it is listed under in --help
    std::string_view help{};                    // its line in --help; "\n" starts another
};

// What an option was given: the text as it came, and the number or word it stands for.
struct Value {
    std::string_view text{};
    double number = 0;     // Whole, Factor
    std::size_t word = 0;  // Word: its place in Option::words
};

}  // namespace lunafer::options
