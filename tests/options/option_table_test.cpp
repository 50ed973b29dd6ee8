// The option table: how it reads arguments, what it says about a wrong one, and the --help it
// writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/option_table.h"

namespace lunafer::options {
namespace {

// The starting values are ones that no accepted argument can give: counts start at 1, speeds at 0,
// and colour positions end at 3. A field still at -1 or 99 was therefore never set.
struct Settings {
    bool flag = false;
    std::string file;
    double count = -1;
    double speed = -1;
    std::size_t colour = 99;
    std::vector<std::string> words;
};

// The order matters: an option that takes a word stores its position here, so blue is 2.
constexpr std::string_view COLOURS[] = {"red", "green", "blue", "violet"};

// A small table with options that take nothing, free text, a whole number, a factor and one of a
// few words. Each pairs its description with a function that writes the accepted value into
// Settings. --count also needs --flag, and --colour has a section of its own for the help.
Table<Settings> MakeTable(Syntax syntax = {}) {
    return Table<Settings>(
        syntax,
        {
            {{.name = "--flag", .alias = "-f", .help = "a flag"}, [](Settings& s, const Value&) { s.flag = true; }},
            {{.name = "--file", .takes = Takes::Text, .value = "FILE", .what = "a file name", .help = "a file"},
             [](Settings& s, const Value& v) { s.file = std::string(v.text); }},
            {{.name = "--count",
              .takes = Takes::Whole,
              .value = "N",
              .what = "a number",
              .min = 1,
              .max = 4,
              .needs = "--flag",
              .help = "a count"},
             [](Settings& s, const Value& v) { s.count = v.number; }},
            {{.name = "--speed",
              .takes = Takes::Factor,
              .value = "N",
              .what = "a factor",
              .min = 0,
              .max = 10,
              .minNote = "(stopped)",
              .help = "a speed"},
             [](Settings& s, const Value& v) { s.speed = v.number; }},
            {{.name = "--colour", .takes = Takes::Word, .words = COLOURS, .section = "Looks", .help = "a colour"},
             [](Settings& s, const Value& v) { s.colour = v.word; }},
        });
}

struct Read {
    Settings settings;
    Reading reading;
};

// Reads one command line into fresh settings. Words that are no option go to the callback: nullopt
// accepts the word, while a text refuses it and becomes the reading's mistake. The settings own
// copies of their strings, so they do not depend on the argument views afterwards.
Read ReadWith(const Table<Settings>& table, std::vector<std::string_view> arguments) {
    Read read;
    read.reading = table.Read(arguments, read.settings, [&read](std::string_view word) -> std::optional<std::string> {
        if (word == "bad") {
            return "Not this word.";
        }
        read.settings.words.emplace_back(word);
        return std::nullopt;
    });
    return read;
}

TEST(OptionTable, ReadsBothFormsBetweenAndAfterOtherWords) {
    const Read read = ReadWith(MakeTable(), {"--file", "a b", "go", "--count=3", "-f", "--speed", "0.25", "now",
                                             "--colour=blue", "--file=", "--flag"});
    // The last --file= is empty: refused, and nothing after it is read.
    EXPECT_EQ(read.reading.mistake, "--file needs a file name.");
    // --file takes the next argument even though it is "--flag", then the later --file=x=y
    // replaces it; only the first '=' splits, which leaves "x=y". The flag is therefore set by -f
    // alone.
    const Read good = ReadWith(MakeTable(), {"--file", "--flag", "go", "--count=3", "-f", "--speed", "0.25", "now",
                                             "--colour=blue", "--file=x=y"});
    ASSERT_FALSE(good.reading.mistake) << *good.reading.mistake;
    EXPECT_TRUE(good.settings.flag);
    EXPECT_EQ(good.settings.file, "x=y");  // an option's value may be anything, even an option's name
    EXPECT_EQ(good.settings.count, 3);
    EXPECT_EQ(good.settings.speed, 0.25);
    EXPECT_EQ(good.settings.colour, 2u);
    EXPECT_EQ(good.settings.words, (std::vector<std::string>{"go", "now"}));
    EXPECT_TRUE(good.reading.Gave("--file"));
    // Only the alias -f was given, yet it counts under the option's full name.
    EXPECT_TRUE(good.reading.Gave("--flag"));
    EXPECT_FALSE(good.reading.UnmetNeed());
}

TEST(OptionTable, AWrongArgumentIsNamedWithWhatIsWrong) {
    // Each row is a command line and the exact message expected. Whole numbers refuse "2.0" and a
    // leading blank, and a 20-digit number must be refused rather than wrap into the range. "nan"
    // needs care in any change to the range check: it compares false with both bounds, so a test
    // for "below min or above max" would let it through.
    const struct {
        std::vector<std::string_view> arguments;
        const char* says;
    } cases[] = {
        {{"--nope"}, "Unknown option '--nope'."},
        {{"--nope=1"}, "Unknown option '--nope'."},
        {{"-x"}, "Unknown option '-x'."},
        {{"-x=1"}, "Unknown option '-x=1'."},  // a short option is one word
        {{"-flag"}, "Unknown option '-flag'."},
        {{"--flag=yes"}, "Option --flag takes no value."},
        {{"--file"}, "Option --file needs a value."},
        {{"--file="}, "--file needs a file name."},
        {{"--count", "0"}, "--count takes a number from 1 to 4, not '0'."},
        {{"--count", "5"}, "--count takes a number from 1 to 4, not '5'."},
        {{"--count", "2.0"}, "--count takes a number from 1 to 4, not '2.0'."},
        {{"--count", " 2"}, "--count takes a number from 1 to 4, not ' 2'."},
        {{"--count", "99999999999999999999"}, "--count takes a number from 1 to 4, not '99999999999999999999'."},
        {{"--speed", "-0.5"}, "--speed takes a factor from 0 (stopped) to 10, not '-0.5'."},
        {{"--speed", "nan"}, "--speed takes a factor from 0 (stopped) to 10, not 'nan'."},
        {{"--speed", "inf"}, "--speed takes a factor from 0 (stopped) to 10, not 'inf'."},
        {{"--speed", "10.5"}, "--speed takes a factor from 0 (stopped) to 10, not '10.5'."},
        {{"--speed="}, "--speed takes a factor from 0 (stopped) to 10, not ''."},
        {{"--colour", "Red"}, "--colour takes 'red', 'green', 'blue' or 'violet', not 'Red'."},
        {{"bad"}, "Not this word."},
        {{"--file", "\x1B[2J"}, nullptr},  // a file's name is taken as it is
    };
    for (const auto& c : cases) {
        const Read read = ReadWith(MakeTable(), c.arguments);
        // Null means that the line must be accepted. It has to be caught before the comparison
        // below, which would read a null pointer as a string.
        if (c.says == nullptr) {
            EXPECT_FALSE(read.reading.mistake);
            continue;
        }
        EXPECT_EQ(read.reading.mistake, c.says) << c.arguments[0];
    }
}

TEST(OptionTable, TheEdgesOfARangeAreAllowed) {
    // Both ends of a range belong to it: 1 and 4 for the count, 0 and 10 for the speed.
    for (const auto& [arguments, count, speed] :
         {std::tuple{std::vector<std::string_view>{"-f", "--count=1", "--speed=0"}, 1.0, 0.0},
          std::tuple{std::vector<std::string_view>{"-f", "--count=4", "--speed=10"}, 4.0, 10.0}}) {
        const Read read = ReadWith(MakeTable(), arguments);
        ASSERT_FALSE(read.reading.mistake) << *read.reading.mistake;
        EXPECT_EQ(read.settings.count, count);
        EXPECT_EQ(read.settings.speed, speed);
    }
}

TEST(OptionTable, AnOptionWithoutTheOptionItNeedsIsNamed) {
    EXPECT_EQ(ReadWith(MakeTable(), {"--count", "2"}).reading.UnmetNeed(), "--count needs --flag.");
    // The need is judged over the whole line, so --flag may come after the option that needs it.
    EXPECT_FALSE(ReadWith(MakeTable(), {"--count", "2", "--flag"}).reading.UnmetNeed());
}

TEST(OptionTable, QtsSyntaxTakesSingleDashNamesAndEndsOptionsAtTwoDashes) {
    const Table<Settings> table = MakeTable({.singleDashWords = true, .endOfOptions = true});
    // -file and -count=2 read like their two-dash forms, and -f is still the alias. The first "--"
    // is swallowed and what follows is taken as words, so "--flag" ends up in words instead of
    // setting the flag.
    const Read read = ReadWith(table, {"-file", "a", "-count=2", "-f", "--", "--flag", "-"});
    ASSERT_FALSE(read.reading.mistake) << *read.reading.mistake;
    EXPECT_EQ(read.settings.file, "a");
    EXPECT_EQ(read.settings.count, 2);
    EXPECT_EQ(read.settings.words, (std::vector<std::string>{"--flag", "-"}));
    // Here the "=1" is cut from the name, unlike '-x=1' under the default syntax, where a short
    // option is one word.
    EXPECT_EQ(ReadWith(table, {"-nope=1"}).reading.mistake, "Unknown option '-nope'.");
    // Without that syntax "--" is no option of the table, and "-" is a word.
    EXPECT_EQ(ReadWith(MakeTable(), {"--"}).reading.mistake, "Unknown option '--'.");
    EXPECT_EQ(ReadWith(MakeTable(), {"-"}).settings.words, (std::vector<std::string>{"-"}));
}

// Every argument that a message names is shown escaped: no control character or invalid UTF-8.
TEST(OptionTable, ArgumentsNamedInAMessageAreEscaped) {
    // An escape sequence, a carriage return, U+009B as its UTF-8 bytes C2 9B, and FF, a byte that
    // valid UTF-8 never contains. The third is shown by its code point, \x9B, and the last by its
    // byte value.
    const std::string hostile = "\x1B[2J\r\xC2\x9B\xFF";
    const std::string shown = "\\x1B[2J\\x0D\\x9B\\xFF";
    // The first three rows are unknown options, long, short and with a value; the other three are
    // wrong values for a number, a factor and a word. --file is left out because it accepts this
    // text.
    const std::vector<std::vector<std::string>> cases = {
        {"--" + hostile},     {"-" + hostile},      {"--" + hostile + "=1"},
        {"--count", hostile}, {"--speed", hostile}, {"--colour", hostile},
    };
    for (const std::vector<std::string>& arguments : cases) {
        // The views point into `arguments`, which lives until the end of this round.
        const std::vector<std::string_view> views(arguments.begin(), arguments.end());
        const Read read = ReadWith(MakeTable(), views);
        ASSERT_TRUE(read.reading.mistake) << arguments[0];
        EXPECT_NE(read.reading.mistake->find(shown), std::string::npos) << *read.reading.mistake;
    }
}

TEST(OptionTable, HelpListsEachSectionWithItsTextsInOneColumn) {
    HelpLists lists;
    // "Commands" is added to twice, with the options in between, but is one section in the text,
    // placed where it first appeared. "Options" is only the default heading: --colour names its
    // own section and goes under "Looks".
    lists.Add("Commands", "go", "start\nand go on");
    lists.Add(MakeTable().options(), "Options");
    lists.Add("Commands", "a-very-long-command-name-indeed", "on its own line");
    // The texts start at column 15 in every section: an indent of 2, the 11 characters of "--file
    // FILE" and a gap of 2. The two entries of 30 and 31 characters do not widen it; their text
    // goes on the next line, at the same column. A line break inside a text continues at that
    // column too.
    EXPECT_EQ(lists.Text(),
              "Commands:\n"
              "  go           start\n"
              "               and go on\n"
              "  a-very-long-command-name-indeed\n"
              "               on its own line\n"
              "\n"
              "Options:\n"
              "  --flag, -f   a flag\n"
              "  --file FILE  a file\n"
              "  --count N    a count\n"
              "  --speed N    a speed\n"
              "\n"
              "Looks:\n"
              "  --colour red|green|blue|violet\n"
              "               a colour\n");
}

}  // namespace
}  // namespace lunafer::options
