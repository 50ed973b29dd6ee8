// The spool's POSIX file on real files: lines appended and read back from the front while more
// come, emptied; a last line cut short kept aside; one station at a time; no symbolic link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/platform/open_spool_file.h"
#include "tests/support/temp_folder.h"

namespace lunafer::cli {
namespace {

namespace fs = std::filesystem;

class SpoolFileTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    fs::path path_ = folder_.path() / "state" / "lunafer" / "spool" / "line-1-0123456789abcdef.spool";
};

TEST_F(SpoolFileTest, LinesGoInWholeAndComeOutInOrderFromTheFront) {
    auto opened = OpenSpoolFile(path_.string());
    ASSERT_TRUE(std::holds_alternative<OpenedSpool>(opened)) << std::get<std::string>(opened);
    SpoolFile& spool = *std::get<OpenedSpool>(opened).file;
    EXPECT_EQ((fs::status(path_.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ((fs::status(path_).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    const std::string longLine(100000, 'x');  // longer than one read
    ASSERT_FALSE(spool.Append("first\n"));
    ASSERT_FALSE(spool.Append(longLine + "\n"));
    auto first = spool.Read(0);
    ASSERT_TRUE(std::get<0>(first));
    EXPECT_EQ(std::get<0>(first)->text, "first");
    ASSERT_FALSE(spool.Append("third\n"));  // while the front is read
    auto second = spool.Read(std::get<0>(first)->next);
    ASSERT_TRUE(std::get<0>(second));
    EXPECT_EQ(std::get<0>(second)->text, longLine);
    auto third = spool.Read(std::get<0>(second)->next);
    ASSERT_TRUE(std::get<0>(third));
    EXPECT_EQ(std::get<0>(third)->text, "third");
    EXPECT_FALSE(std::get<0>(spool.Read(std::get<0>(third)->next)));  // the end
    ASSERT_FALSE(spool.Clear());
    EXPECT_EQ(testing::FileText(path_), "");
    EXPECT_FALSE(std::get<0>(spool.Read(0)));
}

TEST_F(SpoolFileTest, OneStationAtATimeAndNeverThroughALink) {
    auto held = OpenSpoolFile(path_.string());
    ASSERT_TRUE(std::holds_alternative<OpenedSpool>(held));
    auto second = OpenSpoolFile(path_.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(second));
    EXPECT_NE(std::get<std::string>(second).find("another station uses it"), std::string::npos);
    std::get<OpenedSpool>(held).file.reset();
    EXPECT_TRUE(std::holds_alternative<OpenedSpool>(OpenSpoolFile(path_.string()))) << "free once let go";

    const fs::path link = path_.parent_path() / "link.spool";
    fs::create_symlink(folder_.path() / "elsewhere", link);
    auto linked = OpenSpoolFile(link.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(linked));
    EXPECT_NE(std::get<std::string>(linked).find("symbolic link"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_.path() / "elsewhere"));
}

// XDG_STATE_HOME in a shared folder (/tmp), where another user planted a link on the spool's way:
// nothing is made where it leads, neither the folders nor the spool; the user's own link there is
// followed.
TEST_F(SpoolFileTest, NoFolderIsMadeThroughALinkPlantedInASharedFolder) {
    const fs::path shared = folder_.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path elsewhere = folder_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path spool = fs::path("lunafer") / "spool" / "line-1-0123456789abcdef.spool";

    fs::create_symlink(elsewhere, shared / "mine");
    auto followed = OpenSpoolFile((shared / "mine" / spool).string());
    ASSERT_TRUE(std::holds_alternative<OpenedSpool>(followed)) << std::get<std::string>(followed);
    EXPECT_TRUE(fs::is_regular_file(elsewhere / spool));
    std::get<OpenedSpool>(followed).file.reset();
    fs::remove_all(elsewhere / "lunafer");

    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    fs::create_symlink(elsewhere, shared / "state");
    if (::lchown((shared / "state").c_str(), other, other) != 0) {
        GTEST_SKIP() << "another user's link cannot be made here (needs root)";
    }
    auto refused = OpenSpoolFile((shared / "state" / spool).string());
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_NE(
        std::get<std::string>(refused).find("state is a symbolic link that another user (uid " + std::to_string(other) +
                                            ") put in a folder that everyone may write to"),
        std::string::npos)
        << std::get<std::string>(refused);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(SpoolFileTest, ALastLineCutShortIsKeptAsideAndTheSpoolGoesOn) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << "{\"whole\":1}\n{\"cut sh";
    auto opened = OpenSpoolFile(path_.string());
    ASSERT_TRUE(std::holds_alternative<OpenedSpool>(opened)) << std::get<std::string>(opened);
    EXPECT_EQ(std::get<OpenedSpool>(opened).unendedLineKeptIn, path_.string() + ".unended");
    EXPECT_EQ(testing::FileText(path_), "{\"whole\":1}\n");
    EXPECT_EQ(testing::FileText(path_.string() + ".unended"), "{\"cut sh\n");
}

}  // namespace
}  // namespace lunafer::cli
