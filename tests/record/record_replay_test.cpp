// Recording over the virtual dongle, and playing the file back through the same ports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "hid/record/recording_hid.h"
#include "hid/record/recording_line.h"
#include "hid/record/replay_session.h"
#include "hid/report_link.h"
#include "hid/sim/virtual_hid_system.h"
#include "protocol/requests.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wanted_ids.h"

namespace lunafer::record {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempFolder;

// Both are passed to RecordingHidSystem, which uses them to choose the interface whose traffic is
// written. Calls on other interfaces still go through to the device but leave no line.
constexpr const char* VID = WANTED_VID;
constexpr const char* PID = WANTED_PID;

// Reads in binary mode so that the text compares byte for byte. A file that cannot be opened gives
// an empty string, not an error, so the substring checks would then fail.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A recording of the virtual scenario: the dongle among a keyboard's interfaces and a mouse.
class RecordingTest : public ::testing::Test {
protected:
    RecordingTest() {
        // The writer's clock is a lambda over clockUs_, so a test moves time by hand. The file
        // counts from the writer's start: the clock stands at 1000 here, yet a listing made before
        // it moves is stamped 000000.000000.
        auto created = RecordingWriter::Create(file_, {1, "test", "1", "linux"}, [this] { return clockUs_; });
        // Create returns either a writer or something else. If no writer was made, std::get throws
        // and the test fails in the constructor.
        writer_ = std::move(std::get<std::unique_ptr<RecordingWriter>>(created));
        dongle_ = sim::PopulateScenario(hid_);
    }

    // Declaration order matters from here on: file_ is built from folder_, and writer_ comes last
    // so that it is destroyed before the clock it reads and the folder its file lies in.
    TempFolder folder_;
    std::string file_ = folder_.File("recording.hidrec");
    std::int64_t clockUs_ = 1000;
    sim::VirtualHidSystem hid_;
    // The scenario's handle to the dongle, needed to inject faults into it and to unplug it.
    sim::VirtualHidSystem::InterfaceId dongle_;
    std::unique_ptr<RecordingWriter> writer_;
};

TEST_F(RecordingTest, OnlyTheDonglesVendorInterfaceReachesTheFile) {
    RecordingHidSystem recording(hid_, *writer_, VID, PID);
    const auto paths = recording.ListInterfacePaths();
    ASSERT_TRUE(paths);
    ASSERT_GT(paths->size(), 1u);  // the program still sees every interface
    for (const std::string& path : *paths) {
        OpenResult opened = recording.Open(path);
        ASSERT_TRUE(opened.device);
        HidReport buffer{};
        opened.device->Write(BuildGetInfoRequest(), 1000);
        // Moves the clock between the write and the read, not during either, so both calls take 0
        // microseconds by the recording's clock.
        clockUs_ += 2500;
        opened.device->Read(buffer, 200);
    }
    const std::string text = ReadFile(file_);
    EXPECT_THAT(text, HasSubstr("V: 1 test 1 linux\n"));
    // The listing is filtered too: the program received several paths, but the line says "ok 1"
    // and names only the dongle's.
    EXPECT_THAT(text, HasSubstr("L: 000000.000000 ok 1 " + sim::VirtualDonglePath() + "\n"));
    EXPECT_THAT(text, HasSubstr(" 1 " + sim::VirtualDonglePath() + " ok\n"));
    // The fields are device 1, a timeout of 200 ms, 0 microseconds elapsed, the status, 64 bytes
    // received, and then the bytes themselves.
    EXPECT_THAT(text, HasSubstr(" 1 200 0 completed 64 01 0d"));
    EXPECT_EQ(text.find("mi_00"), std::string::npos);
    EXPECT_EQ(text.find("046d"), std::string::npos);
    EXPECT_EQ(text.find(" 2 "), std::string::npos);  // no second device: the others went unrecorded
}

TEST_F(RecordingTest, ReplayAnswersAsTheDongleDid) {
    // Exactly one reply is cut, to 7 bytes, so the first read below meets it and the second does
    // not. This shows that a recording keeps a report's real length.
    hid_.faults(dongle_).shortReplies = 1;
    hid_.faults(dongle_).shortReplyLength = 7;
    RecordingHidSystem recording(hid_, *writer_, VID, PID);
    // Each entry pairs a write's success with a read's result, and the half that does not apply
    // holds a constant. One list can then hold both kinds of call, and the live and replayed runs
    // compare in a single step.
    std::vector<std::pair<bool, int>> live;
    {
        recording.ListInterfacePaths();
        OpenResult opened = recording.Open(sim::VirtualDonglePath());
        HidReport in{};
        HidReport out{};
        live.emplace_back(WriteOutputReport(*opened.device, BuildPairingStatusRequest()), 0);
        live.emplace_back(true, ReadInputReport(*opened.device, in, out, 30));
        live.emplace_back(true, ReadInputReport(*opened.device, in, out, 30));
        // Unplugged while the device is still open, so the recording also holds a write on a
        // handle whose dongle is gone, and then a listing without it.
        hid_.Unplug(dongle_);
        live.emplace_back(WriteOutputReport(*opened.device, BuildPairingStatusRequest()), 0);
        recording.ListInterfacePaths();
    }

    // writer_ is still alive here, so the test depends on the recorded lines having reached the
    // file already, without the writer being closed.
    auto loaded = ReplaySession::Load(file_, 0);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ReplaySession>>(loaded));
    // The session stays owned by the variant in loaded, which therefore has to outlive this
    // reference and the replay built on it.
    ReplaySession& session = *std::get<std::unique_ptr<ReplaySession>>(loaded);
    ReplayHidSystem replay(session);
    std::vector<std::pair<bool, int>> replayed;
    EXPECT_THAT(*replay.ListInterfacePaths(), ElementsAre(sim::VirtualDonglePath()));
    OpenResult opened = replay.Open(sim::VirtualDonglePath());
    ASSERT_TRUE(opened.device);
    HidReport in{};
    HidReport out{};
    replayed.emplace_back(WriteOutputReport(*opened.device, BuildPairingStatusRequest()), 0);
    replayed.emplace_back(true, ReadInputReport(*opened.device, in, out, 30));
    replayed.emplace_back(true, ReadInputReport(*opened.device, in, out, 30));
    // The replay has no Unplug call: the effect of the unplugging comes from the recorded result
    // of this write and from the listing after it.
    replayed.emplace_back(WriteOutputReport(*opened.device, BuildPairingStatusRequest()), 0);
    // Empty although the keyboard and mouse were still plugged in while recording, because only
    // the dongle's path is ever written to a listing.
    EXPECT_THAT(*replay.ListInterfacePaths(), ElementsAre());
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(live[1].second, 7);  // the short reply came back short
    // Every recorded line has been used up, so the replay neither skipped a call nor stopped
    // early.
    EXPECT_TRUE(session.finished());
    EXPECT_FALSE(session.departure());
}

// Hands the session one stream that can be read once, unlike TextOpener below, which can supply a
// fresh stream each time.
std::unique_ptr<ReplaySession> FromText(const std::string& text, double speed = 0) {
    return std::make_unique<ReplaySession>(std::make_unique<std::istringstream>(text), speed);
}

// Each byte becomes a space and two lower-case hex digits, so 0x0d gives " 0d". The leading space
// is why the W: line below ends in "64" with no space after it. It must be defined before
// CONVERSATION, which copies it during static initialisation in this order.
const std::string STATUS_REQUEST = [] {
    std::string hex;
    for (std::uint8_t byte : BuildPairingStatusRequest()) {
        static constexpr char DIGITS[] = "0123456789abcdef";
        hex += ' ';
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 0xf];
    }
    return hex;
}();

// Times are seconds and microseconds, stamped at a call's end. The read at 000000.030300 took
// 30000 microseconds, so it began at 000000.000300, when the write ended. The line numbers matter,
// as the tests below expect departures at them.
const std::string CONVERSATION =
    "V: 1 lunafer 1.0.0.4 linux\n"  // line 1
    "L: 000000.000100 ok 1 p\n"     // 2
    "O: 000000.000200 1 p ok\n"     // 3
    "W: 000000.000300 1 1000 100 ok 64" +
    STATUS_REQUEST +                               // 4
    "\nE: 000000.030300 1 30 30000 timed-out 0\n"  // 5
    "D: 000000.500000 removal\n"                   // 6
    "U: 000000.700000 click 1001\n"                // 7
    "L: 000000.800000 ok 0\n";                     // 8

TEST(Replay, AWriteThatDiffersStopsAtItsLineWithBothReports) {
    auto session = FromText(CONVERSATION);
    const std::optional<ReadError>& stopped = session->departure();
    ReplayHidSystem replay(*session);
    replay.ListInterfacePaths();
    OpenResult opened = replay.Open("p");
    EXPECT_FALSE(opened.device->Write(BuildEnterPairingRequest(), 1000));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->line, 4u);
    EXPECT_THAT(stopped->message,
                HasSubstr("the program wrote\n  " + HexBytes(BuildEnterPairingRequest(), HID_REPORT_SIZE) + "\n"));
    EXPECT_THAT(stopped->message, HasSubstr("but the recording has\n " + STATUS_REQUEST));
    // Stopped: nothing more is answered, and no second report comes.
    HidReport buffer{};
    EXPECT_EQ(opened.device->Read(buffer, 30).status, ReadStatus::Failed);
    EXPECT_EQ(stopped->line, 4u);
}

TEST(Replay, ACallOfAnotherKindOrPathStopsToo) {
    const struct {
        std::function<void(ReplayHidSystem&)> calls;
        std::size_t line;
        std::string_view why;
    } cases[] = {
        {[](ReplayHidSystem& r) { r.Open("p"); }, 2, "opened p but the recording has a listing (L:) next"},
        {[](ReplayHidSystem& r) {
             r.ListInterfacePaths();
             r.Open("q");
         },
         3, "opened q but the recording opened p"},
        {[](ReplayHidSystem& r) {
             r.ListInterfacePaths();
             HidReport buffer{};
             r.Open("p").device->Read(buffer, 30);
         },
         4, "read from device 1 but the recording has a write (W:) next"},
    };
    for (const auto& c : cases) {
        // A departure stops a session for good, so each case needs a new one.
        auto session = FromText(CONVERSATION);
        ReplayHidSystem replay(*session);
        c.calls(replay);
        ASSERT_TRUE(session->departure());
        EXPECT_EQ(session->departure()->line, c.line);
        EXPECT_THAT(session->departure()->message, HasSubstr(std::string(c.why)));
    }
}

TEST(Replay, WindowEventsComeAfterTheCallBeforeThemAndTheEndIsAnUnplug) {
    auto session = FromText(CONVERSATION, 2.0);
    std::vector<std::int64_t> sleeps;
    // Replaces real waiting: the pauses are collected and the test runs without delay.
    session->SetSleeper([&](std::int64_t us) { sleeps.push_back(us); });
    std::vector<std::string> events;
    session->SetWindowEventSink([&](const WindowEvent& event, std::int64_t delayUs) {
        if (const auto* device = std::get_if<DeviceEvent>(&event)) {
            events.push_back((device->kind == DeviceChange::Arrival ? "arrival+" : "removal+") +
                             std::to_string(delayUs));
        } else {
            events.push_back("click " + std::to_string(std::get<ButtonClick>(event).controlId) + "+" +
                             std::to_string(delayUs));
        }
    });
    ReplayHidSystem replay(*session);
    replay.ListInterfacePaths();
    OpenResult opened = replay.Open("p");
    EXPECT_TRUE(opened.device->Write(BuildPairingStatusRequest(), 1000));
    // The removal and the click follow the read in the file, so they must not be delivered while
    // only the write has been answered.
    EXPECT_TRUE(events.empty());
    HidReport buffer{};
    EXPECT_EQ(opened.device->Read(buffer, 30).status, ReadStatus::TimedOut);
    // Half the recorded gaps at speed 2.
    EXPECT_THAT(events, ElementsAre("removal+234850", "click 1001+100000"));
    // These are the calls' own durations at speed 2: 100 / 2 = 50 for the write and 30000 / 2 =
    // 15000 for the read. The event delays are gaps between lines: (500000 - 30300) / 2 = 234850
    // and (700000 - 500000) / 2 = 100000.
    EXPECT_THAT(sleeps, ElementsAre(50, 15000));
    EXPECT_THAT(*replay.ListInterfacePaths(), ElementsAre());
    EXPECT_TRUE(session->finished());
    // Answering the last line finishes the session but does not yet end it; the final removal
    // waits for the next call.
    EXPECT_FALSE(session->ended());

    // Past the last line the dongle is gone: one removal, then every call fails.
    EXPECT_FALSE(opened.device->Write(BuildPairingStatusRequest(), 1000));
    EXPECT_EQ(events.back(), "removal+0");
    EXPECT_EQ(opened.device->Read(buffer, 30).status, ReadStatus::Failed);
    EXPECT_THAT(*replay.ListInterfacePaths(), ElementsAre());
    EXPECT_EQ(replay.Open("p").error, OpenError::NotFound);
    // Two recorded events plus one added removal: the four calls past the end did not each send
    // their own. Running past the end is no departure either.
    EXPECT_EQ(events.size(), 3u);
    EXPECT_FALSE(session->departure());
}

// A station's recording: its own listing, then two dongles' turns whose lines interleave.
const std::string STATION =
    "V: 2 lunaferctl 1.0.0.4 linux\n"                 // line 1
    "L: 000000.000100 ok 2 p q\n"                     // 2
    "O: 000000.000200 @1 1 p ok\n"                    // 3
    "O: 000000.000300 @2 2 q ok\n"                    // 4
    "E: 000000.200300 @2 2 200 200000 timed-out 0\n"  // 5
    "E: 000000.200400 @1 1 30 30000 timed-out 0\n"    // 6
    "D: 000000.500000 removal\n"                      // 7
    "L: 000000.500100 @1 ok 1 q\n"                    // 8
    "L: 000000.500200 ok 1 q\n";                      // 9

// The lambda keeps its own copy of the text, so each call returns an independent stream that
// starts at the beginning, even after the caller's string is gone.
std::function<std::unique_ptr<std::istream>()> TextOpener(const std::string& text) {
    return [text] { return std::make_unique<std::istringstream>(text); };
}

TEST(Replay, EachDonglesTurnIsAnsweredFromItsOwnLinesOnItsOwnClock) {
    ReplaySession session(TextOpener(STATION), 0);
    EXPECT_EQ(session.formatVersion(), 2);
    std::vector<std::string> events;
    session.SetWindowEventSink([&](const WindowEvent& event, std::int64_t) {
        events.push_back(std::holds_alternative<DeviceEvent>(event) ? "device" : "other");
    });
    ReplayHidSystem own(session);
    EXPECT_THAT(*own.ListInterfacePaths(), ElementsAre("p", "q"));
    // The turns begin where the program's own conversation stands, and answer in their own order,
    // whatever order the file has them in.
    ReplayHidSystem second(session, 2);
    ReplayHidSystem first(session, 1);
    // Opens q before p although the file has p's line first. Each turn looks only for its own @
    // lines, so this is no departure.
    OpenResult q = second.Open("q");
    ASSERT_TRUE(q.device);
    OpenResult p = first.Open("p");
    ASSERT_TRUE(p.device);
    HidReport buffer{};
    EXPECT_EQ(p.device->Read(buffer, 30).status, ReadStatus::TimedOut);
    EXPECT_EQ(p.device->NowMs(), 200);  // its line's time: the other turn's lines took the time between
    EXPECT_EQ(q.device->Read(buffer, 200).status, ReadStatus::TimedOut);
    EXPECT_EQ(q.device->NowMs(), 200);
    EXPECT_THAT(*first.ListInterfacePaths(), ElementsAre("q"));
    EXPECT_THAT(events, ElementsAre("device"));
    EXPECT_THAT(*own.ListInterfacePaths(), ElementsAre("q"));
    EXPECT_TRUE(session.AllPlayed());
    // Past its last line a turn finds its dongle gone, without a departure.
    EXPECT_EQ(q.device->Read(buffer, 30).status, ReadStatus::Failed);
    EXPECT_FALSE(session.departure());
}

TEST(Replay, ATurnThatDepartsStopsTheReplayAtItsLine) {
    ReplaySession session(TextOpener(STATION), 0);
    ReplayHidSystem own(session);
    own.ListInterfacePaths();
    ReplayHidSystem first(session, 1);
    OpenResult p = first.Open("p");
    EXPECT_FALSE(p.device->Write(BuildPairingStatusRequest(), 1000));
    ASSERT_TRUE(session.departure());
    EXPECT_EQ(session.departure()->line, 6u);
    EXPECT_THAT(session.departure()->message, HasSubstr("wrote to device 1 but the recording has a read (E:) next"));
}

TEST(Replay, EachProgramReplaysOnlyRecordingsOfItsKind) {
    const TempFolder folder;
    const std::string one = folder.File("one.hidrec");
    const std::string several = folder.File("several.hidrec");
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before Load reads it.
    std::ofstream(one) << CONVERSATION;
    std::ofstream(several) << STATION;
    const struct {
        std::string file;
        ReplaySession::Kind kind;
        std::string_view refusal;  // empty: it loads
    } cases[] = {
        {one, ReplaySession::Kind::OneDongle, ""},
        {several, ReplaySession::Kind::SeveralDongles, ""},
        {several, ReplaySession::Kind::OneDongle, "replay it with lunaferctl station --replay"},
        {one, ReplaySession::Kind::SeveralDongles, "one program's conversation with one dongle"},
    };
    for (const auto& c : cases) {
        auto loaded = ReplaySession::Load(c.file, 0, c.kind);
        if (c.refusal.empty()) {
            EXPECT_TRUE(std::holds_alternative<std::unique_ptr<ReplaySession>>(loaded)) << c.file;
        } else {
            // Stops the test here if the file loaded after all, since std::get would throw on the
            // next line.
            ASSERT_TRUE(std::holds_alternative<ReadError>(loaded)) << c.file;
            EXPECT_THAT(std::get<ReadError>(loaded).message, HasSubstr(std::string(c.refusal)));
        }
    }
}

// A HID system whose every interface opens and echoes: safe to call from several threads.
class EchoHidSystem final : public HidSystem {
public:
    std::optional<std::vector<std::string>> ListInterfacePaths() override { return std::vector<std::string>{}; }
    OpenResult Open(const std::string& /*path*/) override {
        // Each Open creates a separate Echo with its own last_, and the system itself holds no
        // state, so threads that each open their own device share nothing here.
        class Echo final : public HidDevice {
        public:
            bool Write(const HidReport& report, int /*timeoutMs*/) override {
                last_ = report;
                return true;
            }
            ReadOutcome Read(HidReport& buffer, int /*timeoutMs*/) override {
                // Returns the last report written, or all zeros before the first write, and always
                // claims a full report.
                buffer = last_;
                return {ReadStatus::Completed, static_cast<int>(HID_REPORT_SIZE)};
            }

        private:
            HidReport last_{};
        };
        return {std::make_unique<Echo>(), OpenError::None};
    }
};

// Several turns record at once, each on its own thread: every line is whole, the opens are
// numbered in the file's order, and each turn plays back as it was recorded.
TEST(RecordingSeveralDongles, ThreadsShareOneWriterAndEachTurnReplays) {
    const TempFolder folder;
    const std::string file = folder.File("threads.hidrec");
    constexpr int TURNS = 4;
    constexpr int EXCHANGES = 200;
    {
        auto created = RecordingWriter::Create(file, {STREAMS_FORMAT_VERSION, "test", "1", "linux"});
        auto& writer = *std::get<std::unique_ptr<RecordingWriter>>(created);
        EchoHidSystem echo;
        // The station's listing that found the dongles: a turn for each.
        std::vector<std::string> found;
        for (int turn = 1; turn <= TURNS; ++turn) {
            found.push_back(sim::VirtualDonglePath(turn));
        }
        writer.Append(Listing{found});
        std::vector<std::thread> threads;
        for (std::uint32_t turn = 1; turn <= TURNS; ++turn) {
            threads.emplace_back([&, turn] {
                RecordingHidSystem recording(echo, writer, VID, PID, turn);
                OpenResult opened = recording.Open(sim::VirtualDonglePath(static_cast<int>(turn)));
                for (int i = 0; i < EXCHANGES; ++i) {
                    HidReport report = BuildPairingStatusRequest();
                    report[2] = static_cast<std::uint8_t>(turn);
                    report[3] = static_cast<std::uint8_t>(i);
                    HidReport buffer{};
                    opened.device->Write(report, 1000);
                    opened.device->Read(buffer, 30);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_TRUE(writer.good());
    }
    std::ifstream check(file, std::ios::binary);
    const std::optional<ReadError> problem = CheckRecording(check);
    ASSERT_FALSE(problem) << problem->line << ": " << problem->message;

    auto loaded = ReplaySession::Load(file, 0, ReplaySession::Kind::SeveralDongles);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ReplaySession>>(loaded));
    ReplaySession& session = *std::get<std::unique_ptr<ReplaySession>>(loaded);
    for (std::uint32_t turn = TURNS; turn >= 1; --turn) {  // another order than the recording's
        ReplayHidSystem replay(session, turn);
        OpenResult opened = replay.Open(sim::VirtualDonglePath(static_cast<int>(turn)));
        ASSERT_TRUE(opened.device);
        for (int i = 0; i < EXCHANGES; ++i) {
            HidReport report = BuildPairingStatusRequest();
            report[2] = static_cast<std::uint8_t>(turn);
            report[3] = static_cast<std::uint8_t>(i);
            HidReport buffer{};
            ASSERT_TRUE(opened.device->Write(report, 1000));
            ASSERT_EQ(opened.device->Read(buffer, 30).count, 64);
            ASSERT_EQ(buffer, report);
        }
    }
    EXPECT_FALSE(session.departure());
}

TEST(Replay, BadFilesAreRefusedBeforeTheReplayStarts) {
    const TempFolder folder;
    const std::string file = folder.File("bad.hidrec");
    std::ofstream(file) << "V: 1 lunafer 1.0.0.4 linux\nL: 000000.000100 ok 2 p\n";
    auto loaded = ReplaySession::Load(file, 0);
    ASSERT_TRUE(std::holds_alternative<ReadError>(loaded));
    EXPECT_EQ(std::get<ReadError>(loaded).line, 2u);
    // A file that cannot be opened comes back as a ReadError too, so callers handle one kind of
    // failure.
    auto missing = ReplaySession::Load(folder.File("no-such-recording.hidrec"), 0);
    ASSERT_TRUE(std::holds_alternative<ReadError>(missing));
    EXPECT_THAT(std::get<ReadError>(missing).message, HasSubstr("cannot open"));
}

}  // namespace
}  // namespace lunafer::record
