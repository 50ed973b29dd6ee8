// Each program's option table against what users read and what their shell completes: the man
// page lists every option and no other, and so does lunaferctl's bash completion, which also knows
// which options take a value and which words they take.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/linux/lunafer_options.h"
#include "cli/options.h"

namespace lunafer {
namespace {

using Names = std::set<std::string>;

// Reads a file by its path below the source tree. A file that cannot be opened reads as empty
// text, so the tests assert that the text is not empty before they compare what was found in it.
std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(LUNAFER_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A last line without a line break still counts, and a line break at the end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The words of a text, split at blanks and quotes.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank closes the last word, so nothing is left over after the loop. Several
    // separators in a row give no empty words. A line break does not separate words.
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '"') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// The separator goes before each word but the first, which is told by `joined` still being empty;
// the first word must therefore not be empty. "red" and "green" with "|" give "red|green".
std::string Join(std::span<const std::string_view> words, std::string_view between) {
    std::string joined;
    for (const std::string_view word : words) {
        joined += (joined.empty() ? "" : std::string(between)) + std::string(word);
    }
    return joined;
}

// An option with an alias gives two names. Being sets, these results compare by content only,
// whatever the order in the table or the text.
Names Written(std::span<const options::Option> table) {
    Names names;
    for (const options::Option& option : table) {
        names.insert(std::string(option.name));
        if (!option.alias.empty()) {
            names.insert(std::string(option.alias));
        }
    }
    return names;
}

// The tag of each entry (the line after .TP) in a section of a man page, with "\-" read as "-".
std::vector<std::string> ManTags(const std::string& page, const std::string& section) {
    std::vector<std::string> tags;
    bool inSection = false;
    bool tagNext = false;
    for (std::string line : Lines(page)) {
        // Only the backslash is erased, so "\-\-log" becomes "--log" in two rounds; each round
        // removes one, which ends the loop.
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) {
            line.erase(at, 1);
        }
        if (line.starts_with(".SH ")) {
            // Each heading decides anew, so the next .SH ends the section. The whole line must
            // match, with nothing after the name.
            inSection = line == ".SH " + section;
        } else if (inSection && line == ".TP") {
            tagNext = true;
        } else if (tagNext) {
            // Only the first line after .TP is the tag; the description lines below it are passed
            // over until the next .TP.
            tags.push_back(line);
            tagNext = false;
        }
    }
    return tags;
}

Names ManOptions(const std::vector<std::string>& tags) {
    Names names;
    for (const std::string& tag : tags) {
        // Quotes split words too, so a tag like `.BR --flag ", " -f` gives .BR, --flag, a comma
        // and -f, of which the two names are kept. A comma written directly after a name would
        // stay part of it and break the comparison.
        for (const std::string& word : Words(tag)) {
            if (word.starts_with("-")) {
                names.insert(word);
            }
        }
    }
    return names;
}

// Whole words are compared, so a name that merely begins another one does not match. The pointer
// leads into `tags` and is valid only while that vector is unchanged; null means that no tag names
// the option.
const std::string* TagOf(const std::vector<std::string>& tags, std::string_view name) {
    for (const std::string& tag : tags) {
        for (const std::string& word : Words(tag)) {
            if (word == name) {
                return &tag;
            }
        }
    }
    return nullptr;
}

// The words of `local NAME="..."` in the completion script.
Names CompletionList(const std::string& script, const std::string& name) {
    // With "local " in front, a search for `options` does not stop at `sim_options`.
    const std::string start = "local " + name + "=\"";
    const std::size_t at = script.find(start);
    if (at == std::string::npos) {
        // A list that is not there looks the same as an empty one.
        return {};
    }
    const std::size_t from = at + start.size();
    const std::vector<std::string> words = Words(script.substr(from, script.find('"', from) - from));
    return Names(words.begin(), words.end());
}

// The arms of the completion's `case $prev in`: the options each names, and the words it offers
// when they are written out (empty for files, numbers and device nodes).
struct Arm {
    Names options;
    std::string words;
};
// Goes line by line: nothing counts before `case $prev in`, a line that begins with "--" and ends
// in ")" opens an arm, and later lines belong to the newest arm until the first `esac`.
std::vector<Arm> CompletionArms(const std::string& script) {
    std::vector<Arm> arms;
    bool inCase = false;
    for (const std::string& line : Lines(script)) {
        const std::vector<std::string> words = Words(line);
        if (line.find("case $prev in") != std::string::npos) {
            inCase = true;
        } else if (inCase && !words.empty() && words[0] == "esac") {
            break;
        } else if (inCase && !words.empty() && words[0].starts_with("--") && line.ends_with(")")) {
            Arm arm;
            for (const std::string& word : words) {
                if (word.starts_with("--")) {
                    // The last name of a pattern carries the ")": `--a | --b)` splits into --a, |
                    // and --b), giving --a and --b. The blanks around "|" are needed for that.
                    arm.options.insert(word.ends_with(")") ? word.substr(0, word.size() - 1) : word);
                }
            }
            arms.push_back(arm);
        } else if (inCase && !arms.empty()) {
            const std::size_t at = line.find("compgen -W \"");
            // `compgen -W "` is 12 characters long, so at + 12 is the first one inside the quotes.
            // A '$' there means that the words come from a variable, and the arm's words stay
            // empty.
            if (at != std::string::npos && line[at + 12] != '$') {
                const std::size_t from = at + 12;
                arms.back().words = line.substr(from, line.find('"', from) - from);
            }
        }
    }
    return arms;
}

TEST(ProgramTables, LunaferctlsCompletionKnowsEveryOptionAndCommandAndNoOther) {
    const std::string script = ReadSource("res/linux/lunaferctl.bash-completion");
    ASSERT_FALSE(script.empty());
    const std::span<const options::Option> table = cli::OptionTable();

    Names completed = CompletionList(script, "options");
    const Names simulation = CompletionList(script, "sim_options");
    // The script keeps the options in two lists; only together do they have to equal the table,
    // aliases included.
    completed.insert(simulation.begin(), simulation.end());
    EXPECT_EQ(completed, Written(table));

    Names needSimulate;
    Names takeValue;
    for (const options::Option& option : table) {
        if (option.needs == "--simulate") {
            needSimulate.insert(std::string(option.name));
        }
        if (option.takes != options::Takes::Nothing) {
            // Only the full name goes in, so an alias in an arm of the script would make the
            // comparison with `withArm` fail.
            takeValue.insert(std::string(option.name));
        }
    }
    EXPECT_EQ(simulation, needSimulate) << "offered only after --simulate";

    Names withArm;
    const std::vector<Arm> arms = CompletionArms(script);
    for (const Arm& arm : arms) {
        withArm.insert(arm.options.begin(), arm.options.end());
    }
    EXPECT_EQ(withArm, takeValue) << "the options whose value is completed";
    for (const options::Option& option : table) {
        if (option.takes != options::Takes::Word) {
            continue;
        }
        for (const Arm& arm : arms) {
            if (arm.options.contains(std::string(option.name))) {
                // Compared as one text, so the script must offer the words in the table's order.
                // An option without an arm is not checked here; the comparison of `withArm` has
                // already reported it.
                EXPECT_EQ(arm.words, Join(option.words, " ")) << option.name;
            }
        }
    }

    Names commands;
    for (const cli::CommandEntry& command : cli::CommandTable()) {
        commands.insert(std::string(command.name));
    }
    EXPECT_EQ(CompletionList(script, "commands"), commands);
}

TEST(ProgramTables, EachManPageDescribesEveryOptionAndNoOther) {
    const struct {
        const char* page;
        std::span<const options::Option> table;
    } programs[] = {
        {"res/linux/man/lunaferctl.1.in", cli::OptionTable()},
        {"res/linux/man/lunafer.1.in", app::LunaferOptionTable()},
    };
    for (const auto& program : programs) {
        // Adds the page's path to any failure in this round, since both programs run through the
        // same checks.
        SCOPED_TRACE(program.page);
        const std::string page = ReadSource(program.page);
        ASSERT_FALSE(page.empty());
        const std::vector<std::string> tags = ManTags(page, "OPTIONS");
        EXPECT_EQ(ManOptions(tags), Written(program.table));
        // An option that takes one of a few words names them all.
        for (const options::Option& option : program.table) {
            const std::string* tag = TagOf(tags, option.name);
            // A null tag means that the page lacks the option, which the comparison of the sets
            // above has already reported.
            if (option.takes == options::Takes::Word && tag != nullptr) {
                const std::vector<std::string> words = Words(*tag);
                // The words must stand in the tag as one unbroken word in the table's order, such
                // as "red|green|blue", the form that --help prints too.
                EXPECT_NE(std::find(words.begin(), words.end(), Join(option.words, "|")), words.end()) << *tag;
            }
        }
    }
    Names commands;
    for (const cli::CommandEntry& command : cli::CommandTable()) {
        commands.insert(std::string(command.name));
    }
    Names described;
    for (const std::string& tag : ManTags(ReadSource("res/linux/man/lunaferctl.1.in"), "COMMANDS")) {
        const std::vector<std::string> words = Words(tag);
        // The first word of a command's tag is the font macro, so the name is the second. A tag of
        // a single word adds an empty name, which shows up in the comparison instead of being
        // dropped.
        described.insert(words.size() > 1 ? words[1] : std::string());
    }
    EXPECT_EQ(described, commands);
}

}  // namespace
}  // namespace lunafer
