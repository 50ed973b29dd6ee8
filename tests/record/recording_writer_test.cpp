// The writer's outputs: a file that a full disk cuts short keeps no torn line, and the page's
// recording in memory keeps its start and its latest lines within bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hid/record/bounded_recording.h"
#include "hid/record/recording_reader.h"
#include "hid/record/recording_writer.h"
#include "hid/record/replay_session.h"
#include "protocol/requests.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#endif

namespace lunafer::record {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TempFolder;

#ifndef _WIN32
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file may grow no further than `bytes` while it lives: a write across it is cut short, as on
// a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*previous_)(int) = SIG_DFL;
};

TEST(RecordingFile, AWriteCutShortIsTakenBackOut) {
    const TempFolder folder;
    const std::filesystem::path file = folder.File("recording.hidrec");
    auto created = RecordingWriter::Create(file, {1, "test", "1", "linux"}, [] { return std::int64_t{0}; });
    RecordingWriter& writer = *std::get<std::unique_ptr<RecordingWriter>>(created);
    writer.Append(Listing{std::vector<std::string>{"p"}});
    writer.AppendOpening(0, "p", OpenError::None);
    const std::string whole = ReadFile(file);
    {
        // Room for a part of the next line only.
        const FileSizeLimit limit(whole.size() + 40);
        writer.Append(Written{1, 1000, 12, true, BuildPairingStatusRequest()});
    }
    EXPECT_FALSE(writer.good());
    EXPECT_THAT(writer.FailureMessage().value_or(""), HasSubstr("File too large"));
    // The file ends after its last whole line, and replays.
    EXPECT_EQ(ReadFile(file), whole);
    std::ifstream check(file, std::ios::binary);
    EXPECT_FALSE(CheckRecording(check));
    // Nothing more is written: a file with a gap would replay wrongly.
    writer.Append(Listing{std::vector<std::string>{}});
    EXPECT_EQ(ReadFile(file), whole);
}

void WriteText(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Someone else than the user running the tests.
const uid_t OTHER_USER = ::geteuid() == 65534 ? 65533 : 65534;
const std::string OTHER = "(uid " + std::to_string(OTHER_USER) + ")";

// Makes `entry` another user's; false where this user may not (not root).
bool GiveAway(const std::filesystem::path& entry) {
    return ::lchown(entry.c_str(), OTHER_USER, OTHER_USER) == 0;
}

std::variant<std::unique_ptr<RecordingWriter>, std::string> Record(const std::filesystem::path& file) {
    return RecordingWriter::Create(file, {1, "test", "1", "linux"}, [] { return std::int64_t{0}; });
}

// A name planted in a shared folder (/tmp) for a program that records there, even where the
// system turned protected_symlinks and protected_regular off: the recording is refused, says why
// and what to do, and nothing that the name leads to is written. Cases that need another user's
// entry are skipped where it cannot be made.
TEST(RecordingFile, ANamePlantedInASharedFolderIsNotWritten) {
    const TempFolder folder;
    namespace fs = std::filesystem;
    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path victim = folder.path() / "victim";
    const std::string victimText = "root:x:0:0\n";
    fs::create_directory(folder.path() / "recordings");
    const struct {
        const char* name;
        // Plants the name; gives the path to record to, or nothing where it cannot be planted here.
        std::function<std::optional<fs::path>()> plant;
        std::string says;
    } cases[] = {
        {"another user's link",
         [&]() -> std::optional<fs::path> {
             fs::create_symlink(victim, shared / "session.hidrec");
             return GiveAway(shared / "session.hidrec") ? std::optional(shared / "session.hidrec") : std::nullopt;
         },
         "session.hidrec is a symbolic link that another user " + OTHER +
             " put in a folder that everyone may write to, so it may lead anywhere: it is not followed"},
        {"another user's link on the way",
         [&]() -> std::optional<fs::path> {
             fs::create_symlink(folder.path() / "recordings", shared / "recordings");
             return GiveAway(shared / "recordings") ? std::optional(shared / "recordings" / "session.hidrec")
                                                    : std::nullopt;
         },
         "recordings is a symbolic link that another user " + OTHER + " put in a folder that everyone may write to"},
        {"another user's file",
         [&]() -> std::optional<fs::path> {
             WriteText(shared / "session.hidrec", victimText);
             ::chmod((shared / "session.hidrec").c_str(), 0666);
             return GiveAway(shared / "session.hidrec") ? std::optional(shared / "session.hidrec") : std::nullopt;
         },
         "it is another user's file " + OTHER + " in a folder that everyone may write to"},
        {"a hard link",
         [&]() -> std::optional<fs::path> {
             fs::create_hard_link(victim, shared / "session.hidrec");
             return shared / "session.hidrec";
         },
         "it has other names (hard links) and lies in a folder that everyone may write to"},
        {"another user's file elsewhere",
         [&]() -> std::optional<fs::path> {
             const fs::path theirs = folder.path() / "recordings" / "theirs.hidrec";
             WriteText(theirs, victimText);
             ::chmod(theirs.c_str(), 0666);
             return GiveAway(theirs) ? std::optional(theirs) : std::nullopt;
         },
         "it is another user's file " + OTHER + ", so it is not replaced: remove it first, or give a file of your own"},
    };
    int skipped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(victim, victimText);
        const std::optional<fs::path> planted = c.plant();
        if (!planted) {
            ++skipped;
        } else {
            const auto made = Record(*planted);
            const auto* why = std::get_if<std::string>(&made);
            EXPECT_TRUE(why != nullptr) << "it was recorded to";
            if (why != nullptr) {
                EXPECT_THAT(*why, StartsWith("Cannot write the recording " + planted->string() + ": "));
                EXPECT_THAT(*why, HasSubstr(c.says));
                EXPECT_THAT(*why, EndsWith(". Give --record a file that may be written."));
            }
            EXPECT_EQ(testing::FileText(victim), victimText);
            EXPECT_FALSE(fs::exists(folder.path() / "recordings" / "session.hidrec"));
            if (fs::is_regular_file(fs::symlink_status(*planted))) {
                EXPECT_EQ(testing::FileText(*planted), victimText);
            }
        }
        for (const char* name : {"shared/session.hidrec", "shared/recordings", "recordings/theirs.hidrec"}) {
            fs::remove(folder.path() / name);
        }
    }
    if (skipped > 0) {
        GTEST_SKIP() << skipped << " of the cases need another user's entry, which cannot be made here (needs root)";
    }
}

// The user's own link, in a shared folder too, is followed, and the file it leads to replaced;
// a FIFO gets the recording as it is.
TEST(RecordingFile, TheUsersOwnLinkIsFollowedAndAFifoWritten) {
    const TempFolder folder;
    namespace fs = std::filesystem;
    const fs::path shared = folder.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path mine = folder.path() / "mine.hidrec";
    WriteText(mine, "an older recording, longer than the new one's first lines are. " + std::string(200, 'x'));
    fs::create_symlink(mine, shared / "session.hidrec");
    {
        const auto made = Record(shared / "session.hidrec");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordingWriter>>(made)) << std::get<std::string>(made);
    }
    EXPECT_TRUE(fs::is_symlink(shared / "session.hidrec"));
    EXPECT_THAT(testing::FileText(mine), StartsWith("# Lunafer HID recording"));
    EXPECT_THAT(testing::FileText(mine), EndsWith("V: 1 test 1 linux\n"));

    const fs::path fifo = folder.path() / "session.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        const auto made = Record(fifo);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordingWriter>>(made)) << std::get<std::string>(made);
    }
    char buffer[512] = {};
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    EXPECT_THAT(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
                StartsWith("# Lunafer HID recording"));
    ::close(reader);
}

// Standard output's file, named through /proc (/dev/stdout): its output shares it, so the
// recording goes to its end, and it is neither emptied nor cut after a short write.
TEST(RecordingFile, StandardOutputsFileIsNeitherEmptiedNorCut) {
    const TempFolder folder;
    const std::filesystem::path output = folder.File("output.txt");
    WriteText(output, "the program's output\n");
    const int fd = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto created = Record("/proc/self/fd/" + std::to_string(fd));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RecordingWriter>>(created)) << std::get<std::string>(created);
    RecordingWriter& writer = *std::get<std::unique_ptr<RecordingWriter>>(created);
    const std::string header = ReadFile(output);
    EXPECT_THAT(header, StartsWith("the program's output\n# Lunafer HID recording"));
    {
        const FileSizeLimit limit(header.size() + 20);
        writer.Append(Written{1, 1000, 12, true, BuildPairingStatusRequest()});
    }
    EXPECT_FALSE(writer.good());
    const std::string after = ReadFile(output);
    EXPECT_EQ(after.size(), header.size() + 20);
    EXPECT_THAT(after, StartsWith(header));
    ::close(fd);
}
#endif

// Lines of `bytes` each, numbered in their text, one a second.
std::unique_ptr<RecordingWriter> BoundedWriter(BoundedRecording*& kept, std::int64_t& clockUs) {
    auto output = std::make_unique<BoundedRecording>(600, 1000);
    kept = output.get();
    auto created = RecordingWriter::Create(std::move(output), "the page's recording", {1, "lunafer", "1", "web"},
                                           [&clockUs] { return clockUs; });
    return std::move(std::get<std::unique_ptr<RecordingWriter>>(created));
}

TEST(BoundedRecording, KeepsTheStartAndTheLatestLinesAndSaysWhereItWasCut) {
    BoundedRecording* kept = nullptr;
    std::int64_t clockUs = 0;
    auto writer = BoundedWriter(kept, clockUs);
    writer->Append(Listing{std::vector<std::string>{"p"}});
    writer->AppendOpening(0, "p", OpenError::None);
    for (int tick = 1; tick <= 200; ++tick) {
        clockUs = std::int64_t{tick} * 400000;
        writer->Append(ReadDone{1, 30, 30000, {ReadStatus::TimedOut, 0}, {}});
    }
    EXPECT_TRUE(writer->good());
    EXPECT_LE(kept->KeptBytes(), 1600u);
    const std::string text = kept->Text();
    // The start as it was, then the cut with the count and time of the first line left out, then
    // the latest lines, up to the last one written.
    EXPECT_THAT(text, StartsWith("# Lunafer HID recording"));
    EXPECT_THAT(text, HasSubstr("V: 1 lunafer 1 web\nL: 000000.000000 ok 1 p\nO: 000000.000000 1 p ok\n"));
    const std::size_t cut = text.find("\nC: ");
    ASSERT_NE(cut, std::string::npos);
    const std::string cutLine = text.substr(cut + 1, text.find('\n', cut + 1) - cut - 1);
    const std::uint64_t leftOut = kept->LinesLeftOut();
    EXPECT_GT(leftOut, 100u);
    EXPECT_THAT(cutLine, HasSubstr(" " + std::to_string(leftOut)));
    EXPECT_THAT(text, EndsWith("E: 000080.000000 1 30 30000 timed-out 0\n"));
    const auto lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(lines - 1 + leftOut, 2u + 3u + 200u);  // every line kept or counted, the C: line aside

    // A sound recording, which a replay plays up to the cut and stops at, saying so.
    std::istringstream check(text);
    const std::optional<ReadError> problem = CheckRecording(check);
    EXPECT_FALSE(problem) << problem->line << ": " << problem->message;
    ReplaySession session(std::make_unique<std::istringstream>(text), 0);
    ReplayHidSystem replay(session);
    replay.ListInterfacePaths();
    OpenResult opened = replay.Open("p");
    ASSERT_TRUE(opened.device);
    HidReport buffer{};
    for (int read = 0; read < 200 && !session.departure(); ++read) {
        opened.device->Read(buffer, 30);
    }
    ASSERT_TRUE(session.departure());
    EXPECT_TRUE(session.departure()->cut);
    EXPECT_EQ(session.departure()->line, static_cast<std::size_t>(std::count(
                                             text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut) + 1, '\n')) +
                                             1);
}

TEST(BoundedRecording, ASessionThatFitsIsKeptWhole) {
    BoundedRecording* kept = nullptr;
    std::int64_t clockUs = 0;
    auto writer = BoundedWriter(kept, clockUs);
    writer->Append(Listing{std::vector<std::string>{"p"}});
    EXPECT_EQ(kept->LinesLeftOut(), 0u);
    EXPECT_EQ(kept->Text().find("C: "), std::string::npos);
    EXPECT_THAT(kept->Text(), EndsWith("V: 1 lunafer 1 web\nL: 000000.000000 ok 1 p\n"));
}

}  // namespace
}  // namespace lunafer::record
