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
#include <sys/resource.h>

#include <csignal>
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
