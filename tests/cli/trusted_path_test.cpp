// The rule for names planted in a shared folder (/tmp, files/trusted_path.h), and the POSIX log
// file by it: a symbolic link or a file that another user put there is refused, and nothing it
// leads to is written; the user's own links are followed; a pipe stays usable and is never cut.
// Where another user's entries cannot be made (not root), those cases are skipped. The recording's
// file, by the same rule: tests/record/recording_writer_test.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/platform/open_log_file.h"
#include "files/trusted_path.h"
#include "tests/support/temp_folder.h"

namespace lunafer::cli {
namespace {

namespace fs = std::filesystem;

// Someone else than the user running the tests.
const uid_t OTHER_USER = ::geteuid() == 65534 ? 65533 : 65534;
const std::string OTHER = "(uid " + std::to_string(OTHER_USER) + ")";

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(TrustedInFolder, OnlyTheUsersOrTheFolderOwnersEntriesInASharedFolder) {
    using files::TrustedInFolder;
    const uid_t user = 1000, owner = 0, other = 1001;
    const struct {
        mode_t folder;
        uid_t entry;
        bool trusted;
    } cases[] = {
        {S_IFDIR | 01777, other, false},  // /tmp
        {S_IFDIR | 01777, user, true},   {S_IFDIR | 01777, owner, true},
        {S_IFDIR | 00777, other, true},  // not sticky: anyone may replace any name anyway
        {S_IFDIR | 01775, other, true},  // sticky, but only its group may write
        {S_IFDIR | 00755, other, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrustedInFolder(c.folder, owner, c.entry, user), c.trusted) << std::oct << c.folder << " " << c.entry;
    }
}

class PlantedNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(shared_);
        fs::permissions(shared_, fs::perms::all | fs::perms::sticky_bit);
        Write(victim_, victimText_);
    }
    // Makes `entry` another user's; false where this user may not.
    static bool GiveAway(const fs::path& entry) { return ::lchown(entry.c_str(), OTHER_USER, OTHER_USER) == 0; }

    // The log at `path` is refused for a reason that `says`, and the victim is as it was.
    void ExpectRefused(const fs::path& path, const std::string& says) {
        const auto opened = OpenLogFile(path.string());
        ASSERT_TRUE(std::holds_alternative<std::string>(opened)) << path;
        EXPECT_NE(std::get<std::string>(opened).find(says), std::string::npos) << std::get<std::string>(opened);
        EXPECT_EQ(testing::FileText(victim_), victimText_);
        EXPECT_FALSE(fs::exists(UnendedLinePath(path.string())));
    }

    testing::TempFolder folder_;
    fs::path shared_ = folder_.path() / "shared";
    fs::path victim_ = folder_.path() / "victim";
    // A last line without a line end: a log opened on it would cut it.
    std::string victimText_ = "root:x:0:0\nlast line";
};

TEST_F(PlantedNameTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    const fs::path link = shared_ / "station.csv";
    fs::create_symlink(victim_, link);
    if (!GiveAway(link)) {
        GTEST_SKIP() << "another user's link cannot be made here (needs root)";
    }
    ExpectRefused(link,
                  "is a symbolic link that another user " + OTHER + " put in a folder that everyone may write to");
    // On the way to the log as well.
    fs::create_directory(folder_.path() / "logs");
    const fs::path folderLink = shared_ / "logs";
    fs::create_symlink(folder_.path() / "logs", folderLink);
    ASSERT_TRUE(GiveAway(folderLink));
    ExpectRefused(folderLink / "station.csv", "logs is a symbolic link that another user");
    EXPECT_FALSE(fs::exists(folder_.path() / "logs" / "station.csv"));
}

TEST_F(PlantedNameTest, AnotherUsersFileOrAHardLinkInASharedFolderIsNotWritten) {
    const fs::path planted = shared_ / "station.csv";
    Write(planted, "h\nplanted");
    if (!GiveAway(planted)) {
        GTEST_SKIP() << "another user's file cannot be made here (needs root)";
    }
    // Where the kernel's own protected_regular is on, it refuses first.
    const auto opened = OpenLogFile(planted.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    const std::string& why = std::get<std::string>(opened);
    EXPECT_TRUE(why.find("another user's file " + OTHER + " in a folder that everyone may write to") !=
                    std::string::npos ||
                why == "Permission denied")
        << why;
    EXPECT_EQ(testing::FileText(planted), "h\nplanted");
    fs::remove(planted);
    // A hard link to a file of this user's, put there by anyone.
    fs::create_hard_link(victim_, planted);
    ExpectRefused(planted, "it has other names (hard links)");
}

TEST_F(PlantedNameTest, TheUsersOwnLinksAreFollowedAndTheSideFileGoesNextToTheLink) {
    const fs::path link = shared_ / "station.csv";
    fs::create_symlink(victim_, link);
    auto opened = OpenLogFile(link.string());
    ASSERT_TRUE(std::holds_alternative<OpenedLog>(opened)) << std::get<std::string>(opened);
    EXPECT_EQ(std::get<OpenedLog>(opened).unendedLineKeptIn, UnendedLinePath(link.string()));
    EXPECT_EQ(std::get<OpenedLog>(opened).file->Append("record\n"), std::nullopt);
    EXPECT_EQ(testing::FileText(victim_), "root:x:0:0\nrecord\n");
    EXPECT_EQ(testing::FileText(UnendedLinePath(link.string())), "last line\n");
}

// The side file is made new: a link planted under its name leads nowhere, and the line goes to
// the next free name.
TEST_F(PlantedNameTest, TheSideFileIsNeverALinkOrAFileThatExists) {
    const fs::path log = folder_.path() / "station.csv";
    Write(log, "h\ntorn");
    fs::create_symlink(victim_, UnendedLinePath(log.string()));
    auto opened = OpenLogFile(log.string());
    ASSERT_TRUE(std::holds_alternative<OpenedLog>(opened)) << std::get<std::string>(opened);
    EXPECT_EQ(std::get<OpenedLog>(opened).unendedLineKeptIn, UnendedLinePath(log.string(), 2));
    EXPECT_EQ(testing::FileText(UnendedLinePath(log.string(), 2)), "torn\n");
    EXPECT_EQ(testing::FileText(victim_), victimText_);
}

TEST_F(PlantedNameTest, AnotherUsersLogIsNotCut) {
    const fs::path log = folder_.path() / "station.csv";
    Write(log, "h\ntorn");
    if (!GiveAway(log)) {
        GTEST_SKIP() << "another user's file cannot be made here (needs root)";
    }
    ::chmod(log.c_str(), 0666);
    const auto opened = OpenLogFile(log.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_NE(std::get<std::string>(opened).find("the log is another user's " + OTHER + ", so it is not cut"),
              std::string::npos)
        << std::get<std::string>(opened);
    EXPECT_EQ(testing::FileText(log), "h\ntorn");
    // Whole lines: it is appended to as before.
    Write(log, "h\n");
    auto again = OpenLogFile(log.string());
    ASSERT_TRUE(std::holds_alternative<OpenedLog>(again)) << std::get<std::string>(again);
    EXPECT_EQ(std::get<OpenedLog>(again).file->Append("r\n"), std::nullopt);
    EXPECT_EQ(testing::FileText(log), "h\nr\n");
}

// A FIFO as the log: no header, no lock, nothing cut; the records reach its reader.
TEST_F(PlantedNameTest, AFifoIsALogThatIsNeverCut) {
    const fs::path fifo = folder_.path() / "station.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto opened = OpenLogFile(fifo.string());
    ASSERT_TRUE(std::holds_alternative<OpenedLog>(opened)) << std::get<std::string>(opened);
    LogFile& log = *std::get<OpenedLog>(opened).file;
    EXPECT_EQ(log.AppendIfEmpty("header\n"), std::nullopt);
    EXPECT_EQ(log.Append("record\n"), std::nullopt);
    char buffer[64] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "record\n");
    ::close(reader);
}

}  // namespace
}  // namespace lunafer::cli
