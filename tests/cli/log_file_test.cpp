// The station's log file of this platform, on real files: opening a log whose last line has no
// line end moves that line to the side file, and nothing that was in the log is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/cli/platform_log_file.h"
#include "tests/support/temp_folder.h"

namespace lunafer::cli {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class LogFileTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    fs::path log_ = folder_.path() / "station.csv";
    fs::path side_ = fs::path(UnendedLinePath(log_.string()));
};

TEST_F(LogFileTest, AnUnendedLastLineIsMovedToTheSideFileAndTheLogGoesOn) {
    const std::string longTail(10000, 'x');  // longer than a read of the tail
    const struct {
        const char* name;
        std::string log, sideBefore;
        std::string logAfter, sideAfter;
        bool moved, wasEmpty;
    } cases[] = {
        {"whole lines", "h\nr1\n", "", "h\nr1\n", "", false, false},
        {"empty", "", "", "", "", false, true},
        {"a whole record saved without a line end", "h\nr1\nr2", "", "h\nr1\n", "r2\n", true, false},
        {"a record cut short", "h\nr1\n2026,\"/dev/hid", "", "h\nr1\n", "2026,\"/dev/hid\n", true, false},
        {"no line end at all", "only", "", "", "only\n", true, true},
        {"a side file from before is kept", "h\nb", "a\n", "h\n", "a\nb\n", true, false},
        {"a long last line", "h\n" + longTail, "", "h\n", longTail + "\n", true, false},
        {"a line end far back", longTail + "\n" + longTail, "", longTail + "\n", longTail + "\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(log_, c.log);
        fs::remove(side_);
        if (!c.sideBefore.empty()) {
            Write(side_, c.sideBefore);
        }
        auto opened = OpenLogFile(log_.string());
        ASSERT_TRUE(std::holds_alternative<OpenedLog>(opened)) << std::get<std::string>(opened);
        OpenedLog& log = std::get<OpenedLog>(opened);
        EXPECT_EQ(log.movedUnendedLine, c.moved);
        EXPECT_EQ(log.file->WasEmpty(), c.wasEmpty);
        EXPECT_EQ(Read(log_), c.logAfter);
        EXPECT_EQ(fs::exists(side_) ? Read(side_) : "", c.sideAfter);
        // The next record starts a line of its own.
        EXPECT_EQ(log.file->Append("next\n"), std::nullopt);
        log.file.reset();
        EXPECT_EQ(Read(log_), c.logAfter + "next\n");
    }
}

// Where the line cannot be kept, the log is not opened and keeps it.
TEST_F(LogFileTest, ALineThatCannotBeKeptStaysInTheLog) {
    Write(log_, "h\nr2");
    fs::create_directory(side_);
    const auto opened = OpenLogFile(log_.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_NE(std::get<std::string>(opened).find("could not be kept in"), std::string::npos)
        << std::get<std::string>(opened);
    EXPECT_EQ(Read(log_), "h\nr2");
}

TEST(UnendedLineNoticeTest, NamesBothFilesEscaped) {
    const std::string notice = UnendedLineNotice("logs/\x1B[2Jstation.csv");
    EXPECT_NE(notice.find("The log logs/\\x1B[2Jstation.csv ended in a line without a line end"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("moved to logs/\\x1B[2Jstation.csv.unended"), std::string::npos) << notice;
    EXPECT_EQ(notice.back(), '\n');
}

}  // namespace
}  // namespace lunafer::cli
