// Recordings from strangers: a replay's waits stay within the program's own bounds, a file cut
// short plays up to its cut and says so, a pipe is read once, a station's turns are all played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "diag/log.h"
#include "hid/record/recording_line.h"
#include "hid/record/replay_session.h"
#include "protocol/requests.h"
#include "tests/support/captured_lines.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace lunafer::record {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempFolder;

std::string Hex(const HidReport& report) {
    return HexBytes(report, HID_REPORT_SIZE);
}

const std::string STATUS = Hex(BuildPairingStatusRequest());

// A write that says it took an hour, and a read that says the same of its 30 ms bound.
const std::string HOUR_WAITS =
    "V: 1 lunafer 1.0.0.4 linux\n"  // 1
    "L: 000000.000100 ok 1 p\n"     // 2
    "O: 000000.000200 1 p ok\n"     // 3
    "W: 003600.000200 1 1000 3600000000 ok 64 " +
    STATUS + "\n" +                                   // 4
    "E: 007200.000200 1 30 3600000000 timed-out 0\n"  // 5
    "W: 007200.000300 1 1000 100 ok 64 " +
    STATUS + "\n";  // 6

std::unique_ptr<ReplaySession> FromText(const std::string& text, double speed) {
    return std::make_unique<ReplaySession>(std::make_unique<std::istringstream>(text), speed);
}

// The sleeps a replay of HOUR_WAITS asks for, at `speed`, with the window's limit or none.
std::vector<std::int64_t> SleepsOf(double speed, std::int64_t longestUs = 0) {
    auto session = FromText(HOUR_WAITS, speed);
    std::vector<std::int64_t> sleeps;
    session->SetSleeper([&](std::int64_t us) { sleeps.push_back(us); });
    session->SetLongestSleep(longestUs);
    ReplayHidSystem replay(*session);
    replay.ListInterfacePaths();
    OpenResult opened = replay.Open("p");
    HidReport buffer{};
    EXPECT_TRUE(opened.device->Write(BuildPairingStatusRequest(), 1000));
    EXPECT_EQ(opened.device->Read(buffer, 30).status, ReadStatus::TimedOut);
    EXPECT_TRUE(opened.device->Write(BuildPairingStatusRequest(), 1000));
    EXPECT_FALSE(session->departure());
    return sleeps;
}

TEST(ReplayWaits, NoCallWaitsLongerThanTheProgramWouldWaitForIt) {
    testing::CapturedLines sink;
    // Each call's own bound and a little more, not the hour the file claims; scaled by the speed.
    EXPECT_THAT(SleepsOf(1), ElementsAre(1100000, 130000, 100));
    EXPECT_THAT(SleepsOf(0.01), ElementsAre(110000000, 13000000, 10000));
    EXPECT_THAT(SleepsOf(2), ElementsAre(550000, 65000, 50));
    // A window's thread sleeps no longer than a poll period at once, however slow the replay.
    EXPECT_THAT(SleepsOf(0.01, 400000), ElementsAre(400000, 400000, 10000));
    // Said once a replay, naming the first such line.
    ASSERT_EQ(sink.warnings().size(), 4u);
    EXPECT_THAT(sink.warnings()[0], HasSubstr("line 4 says the call took 3600.000 s"));
    EXPECT_THAT(sink.warnings()[0], HasSubstr("the program waits at most 1.000 s for it"));
}

TEST(ReplayWaits, TheArithmeticOfAnySpeedStaysInRange) {
    EXPECT_EQ(AtSpeed(MAX_OFFSET_US, 1e-300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(AtSpeed(MAX_WAIT_US, 0.01), MAX_WAIT_US * 100);
    EXPECT_EQ(AtSpeed(1000, 1000), 1);
    // A session made with a speed no option allows still waits a bounded time, without overflow.
    EXPECT_THAT(SleepsOf(1e-300),
                ElementsAre(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                            std::numeric_limits<std::int64_t>::max()));
}

// A recording that ends with a line cut short, and one with lines left out.
const std::string OPENED =
    "V: 1 lunafer 1.0.0.4 linux\n"  // 1
    "L: 000000.000100 ok 1 p\n"     // 2
    "O: 000000.000200 1 p ok\n";    // 3

TEST(ReplayCuts, AFileCutShortPlaysUpToItsCutThenSaysWhere) {
    const struct {
        std::string text;
        std::size_t line;
        std::string_view why;
    } cases[] = {
        {OPENED + "W: 000000.000300 1 1000 100 ok 64 " + STATUS + "\nE: 000000.030300 1 30 300", 5,
         "this last line has no line end: the recording was cut off here"},
        {OPENED + "W: 000000.000300 1 1000 100 ok 64 " + STATUS + "\nC: 000000.400000 4000\n" +
             "W: 001600.000300 1 1000 100 ok 64 " + STATUS + "\n",
         5, "4000 lines of the session were left out here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto session = FromText(c.text, 0);
        std::vector<ReadError> departures;
        session->SetWindowEventSink([&](const WindowEvent& event, std::int64_t) {
            if (const auto* departure = std::get_if<Departure>(&event)) {
                departures.push_back(departure->at);
            }
        });
        ReplayHidSystem replay(*session);
        replay.ListInterfacePaths();
        OpenResult opened = replay.Open("p");
        EXPECT_TRUE(opened.device->Write(BuildPairingStatusRequest(), 1000));
        EXPECT_FALSE(session->departure());
        // The next call reaches the cut: the replay stops there, and says it is a cut, not an unplug.
        HidReport buffer{};
        EXPECT_EQ(opened.device->Read(buffer, 30).status, ReadStatus::Failed);
        ASSERT_TRUE(session->departure());
        EXPECT_TRUE(session->departure()->cut);
        EXPECT_EQ(session->departure()->line, c.line);
        EXPECT_THAT(session->departure()->message, HasSubstr(std::string(c.why)));
        ASSERT_EQ(departures.size(), 1u);
        EXPECT_TRUE(departures[0].cut);
        EXPECT_TRUE(session->finished());
    }
}

TEST(ReplayFiles, ADirectoryOrAMissingFileSaysWhatItIs) {
    const TempFolder folder;
    const auto directory = ReplaySession::Load(folder.path(), 0);
    ASSERT_TRUE(std::holds_alternative<ReadError>(directory));
    EXPECT_EQ(std::get<ReadError>(directory).message, "it is a directory, not a recording");
    const auto missing = ReplaySession::Load(folder.File("none.hidrec"), 0);
    ASSERT_TRUE(std::holds_alternative<ReadError>(missing));
    EXPECT_THAT(std::get<ReadError>(missing).message, HasSubstr("cannot open the recording"));
}

#ifndef _WIN32
// A pipe gives its bytes once: the check and every conversation read the one copy.
TEST(ReplayFiles, APipeIsReadOnce) {
    const TempFolder folder;
    const std::string fifo = folder.File("recording.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string station =
        "V: 2 lunaferctl 1.0.0.4 linux\n"
        "L: 000000.000100 ok 2 p q\n"
        "O: 000000.000200 @2 1 q ok\n"
        "O: 000000.000300 @1 2 p ok\n"
        "E: 000000.000400 @1 2 30 0 failed 0\n";
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << station; });
    auto loaded = ReplaySession::Load(fifo, 0, ReplaySession::Kind::SeveralDongles);
    writer.join();
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ReplaySession>>(loaded)) << std::get<ReadError>(loaded).message;
    ReplaySession& session = *std::get<std::unique_ptr<ReplaySession>>(loaded);
    ReplayHidSystem own(session);
    EXPECT_THAT(*own.ListInterfacePaths(), ElementsAre("p", "q"));
    ReplayHidSystem first(session, 1);
    ReplayHidSystem second(session, 2);
    ASSERT_TRUE(second.Open("q").device);
    OpenResult p = first.Open("p");
    ASSERT_TRUE(p.device);
    HidReport buffer{};
    EXPECT_EQ(p.device->Read(buffer, 30).status, ReadStatus::Failed);
    EXPECT_TRUE(session.AllPlayed());
    EXPECT_FALSE(session.departure());
}
#else
// A named pipe gives its bytes once too.
TEST(ReplayFiles, ANamedPipeIsReadOnce) {
    const std::wstring name = L"\\\\.\\pipe\\lunafer-replay-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 65536, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string text = "V: 1 lunafer 1.0.0.4 windows\nL: 000000.000100 ok 1 p\nO: 000000.000200 1 p ok\n";
    std::thread writer([&] {
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            DWORD written = 0;
            WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            FlushFileBuffers(pipe);
        }
        CloseHandle(pipe);
    });
    auto loaded = ReplaySession::Load(std::filesystem::path(name), 0);
    writer.join();
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ReplaySession>>(loaded)) << std::get<ReadError>(loaded).message;
    ReplaySession& session = *std::get<std::unique_ptr<ReplaySession>>(loaded);
    ReplayHidSystem replay(session);
    EXPECT_THAT(*replay.ListInterfacePaths(), ElementsAre("p"));
    EXPECT_TRUE(replay.Open("p").device);
    EXPECT_TRUE(session.finished());
}
#endif

// A station's recording: its listing found two dongles; turn 2 has a line after the interrupt.
const std::string STATION =
    "V: 2 lunaferctl 1.0.0.4 linux\n"                 // 1
    "L: 000000.000100 ok 2 p q\n"                     // 2
    "O: 000000.000200 @1 1 p ok\n"                    // 3
    "O: 000000.000300 @2 2 q ok\n"                    // 4
    "E: 000000.200300 @2 2 200 200000 timed-out 0\n"  // 5
    "U: 000000.300000 interrupt\n"                    // 6
    "E: 000000.300400 @2 2 30 30000 timed-out 0\n";   // 7

std::function<std::unique_ptr<std::istream>()> TextOpener(const std::string& text) {
    return [text] { return std::make_unique<std::istringstream>(text); };
}

TEST(ReplayStation, LinesTheStationNeverPlayedAreADeparture) {
    // Turn 2 never begun: its open is the first line not played.
    {
        ReplaySession session(TextOpener(STATION), 0);
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        {
            ReplayHidSystem first(session, 1);
            ASSERT_TRUE(first.Open("p").device);
        }
        const std::optional<ReadError> left = session.LeftUnplayed();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->line, 4u);
        EXPECT_FALSE(left->cut);
        EXPECT_THAT(left->message, HasSubstr("the station has ended, but the recording goes on"));
    }
    // Turn 2 ended before its read: that line.
    {
        ReplaySession session(TextOpener(STATION), 0);
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        ReplayHidSystem first(session, 1);
        ASSERT_TRUE(first.Open("p").device);
        {
            ReplayHidSystem second(session, 2);
            ASSERT_TRUE(second.Open("q").device);
        }
        const std::optional<ReadError> left = session.LeftUnplayed();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->line, 5u);
    }
    // Everything up to the interrupt played: what a dongle's thread did after it does not count.
    {
        ReplaySession session(TextOpener(STATION), 0);
        session.SetWindowEventSink([](const WindowEvent&, std::int64_t) {});
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        ReplayHidSystem first(session, 1);
        ASSERT_TRUE(first.Open("p").device);
        ReplayHidSystem second(session, 2);
        OpenResult q = second.Open("q");
        ASSERT_TRUE(q.device);
        HidReport buffer{};
        EXPECT_EQ(q.device->Read(buffer, 200).status, ReadStatus::TimedOut);
        EXPECT_FALSE(session.LeftUnplayed());
    }
}

// A turn the recording holds no line of: begun by a listing the station made before others, the
// station went another way (another --timeout, an edited file); begun by its last listing, the
// live station stopped it before its thread took a step, and the replay's turn takes none either.
TEST(ReplayStation, ATurnTheRecordingDoesNotHoldIsADepartureUnlessTheStationStoppedRightThen) {
    const std::string beforeAnother =
        "V: 2 lunaferctl 1.0.0.4 linux\n"                 // 1
        "L: 000000.000100 ok 2 p q\n"                     // 2
        "O: 000000.000200 @1 1 p ok\n"                    // 3
        "E: 000000.200300 @1 1 200 200000 timed-out 0\n"  // 4
        "D: 000000.500000 removal\n"                      // 5
        "L: 000000.500100 ok 1 q\n";                      // 6
    {
        ReplaySession session(TextOpener(beforeAnother), 0);
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        ReplayHidSystem first(session, 1);
        EXPECT_FALSE(session.departure());
        ReplayHidSystem second(session, 2);
        ASSERT_TRUE(session.departure());
        EXPECT_EQ(session.departure()->line, 2u);
        EXPECT_FALSE(session.departure()->cut);
        EXPECT_THAT(session.departure()->message,
                    HasSubstr("the station began a dongle's turn @2 here, but the recording holds no line of it"));
    }
    const std::string lastListing =
        "V: 2 lunaferctl 1.0.0.4 linux\n"                // 1
        "L: 000000.000100 ok 1 p\n"                      // 2
        "O: 000000.000200 @1 1 p ok\n"                   // 3
        "D: 000000.300000 arrival\n"                     // 4
        "L: 000000.800000 ok 2 p q\n"                    // 5
        "U: 000000.800100 interrupt\n"                   // 6
        "E: 000000.800200 @1 1 30 30000 timed-out 0\n";  // 7
    {
        ReplaySession session(TextOpener(lastListing), 0);
        session.SetWindowEventSink([](const WindowEvent&, std::int64_t) {});
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        ReplayHidSystem first(session, 1);
        ASSERT_TRUE(first.Open("p").device);
        own.ListInterfacePaths();
        ReplayHidSystem second(session, 2);
        EXPECT_FALSE(session.departure());
        EXPECT_EQ(session.NextCallUs(2), std::numeric_limits<std::int64_t>::max()) << "it would take a step";
        EXPECT_FALSE(session.LeftUnplayed());
    }
    // Cut before its lines: the turn reaches the cut, as every conversation does.
    {
        ReplaySession session(TextOpener(beforeAnother + "E: 000000.6"), 0);
        ReplayHidSystem own(session);
        own.ListInterfacePaths();
        ReplayHidSystem second(session, 2);
        EXPECT_FALSE(session.departure());
        EXPECT_FALSE(second.Open("q").device);
        ASSERT_TRUE(session.departure());
        EXPECT_TRUE(session.departure()->cut);
        EXPECT_EQ(session.departure()->line, 7u);
    }
}

TEST(ReplayStation, AStationThatRanToACutSaysSo) {
    ReplaySession session(TextOpener("V: 2 lunaferctl 1.0.0.4 linux\nL: 000000.000100 ok 0\nL: 000000.4"), 0);
    ReplayHidSystem own(session);
    own.ListInterfacePaths();
    EXPECT_TRUE(session.AllPlayed());
    const std::optional<ReadError> left = session.LeftUnplayed();
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->cut);
    EXPECT_EQ(left->line, 3u);
}

}  // namespace
}  // namespace lunafer::record
