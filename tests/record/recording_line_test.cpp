// The text format line by line, and the reader's rules between lines, on tables of lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "hid/record/recording_line.h"
#include "hid/record/recording_reader.h"

namespace lunafer::record {
namespace {

using ::testing::HasSubstr;

HidReport Report(std::initializer_list<std::uint8_t> bytes) {
    HidReport report{};
    std::copy(bytes.begin(), bytes.end(), report.begin());
    return report;
}

TEST(RecordingLine, EveryEventComesBackAsItWasWritten) {
    const Event events[] = {
        {0, Header{1, "lunaferctl", "1.0.0.4", "linux"}},
        {1500, Listing{std::vector<std::string>{"/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02", "a b%c\x01\xff", ""}}},
        {1600, Listing{std::nullopt}},
        {1700, Opening{1, "\\\\?\\hid#vid_1fc9&pid_e8d8&mi_02#x", OpenError::PermissionDenied}},
        {1800, Opening{2, "p", OpenError::None}},
        {2000, Written{2, 1000, 17, true, Report({0x01, 0x0d})}},
        {2100, Written{2, 1000, 1000000, false, Report({0x01, 0x0b, 0xff})}},
        {3000000, ReadDone{2, 200, 4, {ReadStatus::Completed, 64}, Report({0x01, 0x0d, 0x4c})}},
        {3000001, ReadDone{2, 30, 30000, {ReadStatus::Completed, 10}, Report({0x00, 0x0e, 0x01})}},
        {3000002, ReadDone{2, 30, 30000, {ReadStatus::TimedOut, 0}, {}}},
        {3000003, ReadDone{2, -1, 0, {ReadStatus::Failed, 0}, {}}},
        {4000000, DeviceEvent{DeviceChange::Removal}},
        {4000001, DeviceEvent{DeviceChange::Arrival}},
        {MAX_OFFSET_US, ButtonClick{1002}},
        // A recording of several dongles: whose conversation a line is, and the user's interrupt.
        {0, Header{2, "lunaferctl", "1.0.0.4", "linux"}},
        {5000000, Listing{std::vector<std::string>{"p"}}, 3},
        {5000001, Opening{3, "p", OpenError::None}, 3},
        {5000002, Written{3, 1000, 17, true, Report({0x01, 0x51})}, MAX_STREAM_NUMBER},
        {5000003, ReadDone{3, 30, 30000, {ReadStatus::TimedOut, 0}, {}}, 12},
        {5000004, UserInterrupt{}},
        // Lines left out of a recording kept small.
        {6000000, LeftOut{12345}},
    };
    for (const Event& event : events) {
        const std::string line = FormatLine(event);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const ParsedLine parsed = ParseLine(line);
        ASSERT_TRUE(std::holds_alternative<Event>(parsed)) << std::get<LineError>(parsed).message;
        EXPECT_EQ(FormatLine(std::get<Event>(parsed)), line);
    }
    EXPECT_EQ(FormatLine(events[7]).substr(0, 40), "E: 000003.000000 2 200 4 completed 64 01");
    EXPECT_EQ(FormatLine(events[16]), "O: 000005.000001 @3 3 p ok");
    EXPECT_EQ(FormatLine(events[19]), "U: 000005.000004 interrupt");
}

TEST(RecordingLine, CommentsBlankLinesAndWindowsLineEndsAreFine) {
    for (const std::string_view line : {"", "   ", "# a comment", "  # indented", "#"}) {
        EXPECT_TRUE(std::holds_alternative<Blank>(ParseLine(line))) << line;
    }
    EXPECT_TRUE(std::holds_alternative<Event>(ParseLine("D: 000001.000000 arrival\r")));
}

TEST(RecordingLine, BadLinesSayWhatIsWrong) {
    const std::string ff64 = [] {
        std::string bytes;
        for (int i = 0; i < 64; ++i) {
            bytes += " ff";
        }
        return bytes;
    }();
    const struct {
        std::string line;
        std::string_view why;
    } cases[] = {
        {"V: 3 lunafer 1.0 linux", "format version 3"},
        {"V: 1 lunafer 1.0", "needs the format version"},
        {"V: 1 luna/fer 1.0 linux", "short words"},
        {"X: 000001.000000", "unknown line type 'X:'"},
        {"D: 1.5 arrival", "seconds.microseconds"},
        {"D: -00001.000000 arrival", "seconds.microseconds"},
        {"D: 99999999999.000000 arrival", "up to a year"},
        {"D: 000001.000000 departure", "'arrival' or 'removal'"},
        {"L: 000001.000000 ok 3 a b", "says 3 but 2 paths follow"},
        {"L: 000001.000000 ok 4000000000", "0 to 128"},
        {"L: 000001.000000 ok 1 %zz", "escaped path"},
        {"L: 000001.000000 ok 1 abc%4", "escaped path"},
        {"O: 000001.000000 0 p ok", "device number"},
        {"O: 000001.000000 1 p maybe", "open result"},
        {"W: 000001.000000 1 1000 5 ok 63" + ff64, "64 bytes"},
        {"W: 000001.000000 1 1000 5 ok 64 ff", "says 64 but 1 bytes follow"},
        {"W: 000001.000000 1 1000 -5 ok 64" + ff64, "the wait"},
        {"W: 000001.000000 1 99999999 5 ok 64" + ff64, "the time-out"},
        {"E: 000001.000000 1 30 5 completed 65" + ff64 + " ff", "0 to 64"},
        {"E: 000001.000000 1 30 5 completed 2 ff gg", "'gg' is not a hex byte"},
        {"E: 000001.000000 1 30 5 completed 2 fff f", "'fff' is not a hex byte"},
        {"E: 000001.000000 1 30 5 timed-out 1 ff", "brings no bytes"},
        {"E: 000001.000000 1 30 5 lost 0", "completed, timed-out or failed"},
        {"U: 000001.000000 click 0", "control id"},
        {"E: 000001.000000 1 30 5 completed 1" + ff64 + ff64 + ff64 + ff64, "too many fields"},
        {"D: 000001.000000 " + std::string(20000, 'x'), "longer than 16384"},
        {"U: 000001.000000 interrupt now", "or 'interrupt'"},
        {"O: 000001.000000 @0 1 p ok", "@1 to @1000000"},
        {"O: 000001.000000 @1000001 1 p ok", "@1 to @1000000"},
        {"O: 000001.000000 @x 1 p ok", "@1 to @1000000"},
        {"D: 000001.000000 @2 arrival", "belong to the program"},
        {"U: 000001.000000 @2 interrupt", "belong to the program"},
        {"E: 000001.000000 @2 1 30 5 completed 1" + ff64 + ff64 + ff64 + ff64, "too many fields"},
        {"C: 000001.000000 @2 10", "belong to the program"},
        {"C: 000001.000000 0", "the number of lines left out"},
        {"C: 000001.000000", "the number of lines left out"},
        {"C: 000001.000000 -0", "the number of lines left out"},
        {"W: 000001.000000 1 1000 -0 ok 64" + ff64, "the wait"},
        {"D: -000001.000000 arrival", "seconds.microseconds"},
        {"D: -000000.000000 arrival", "seconds.microseconds"},
    };
    for (const auto& c : cases) {
        const ParsedLine parsed = ParseLine(c.line);
        ASSERT_TRUE(std::holds_alternative<LineError>(parsed)) << c.line;
        EXPECT_THAT(std::get<LineError>(parsed).message, HasSubstr(std::string(c.why))) << c.line;
    }
}

TEST(RecordingLine, TheMarkOfALineIsFoundWithoutReadingIt) {
    const struct {
        std::string_view line;
        std::uint32_t stream;
    } cases[] = {
        {"O: 000000.000200 @3 1 p ok", 3},
        {"E: 000000.000200\t @1000000 1 30 0 failed 0", MAX_STREAM_NUMBER},
        {"L: 000000.000100 ok 0", 0},
        {"V: 2 lunaferctl 1.0.0.4 linux", 0},
        {"O: 000000.000200 @0 1 p ok", 0},
        {"O: 000000.000200 @x 1 p ok", 0},
        {"D:", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarkedStream(c.line), c.stream) << c.line;
    }
}

std::variant<std::size_t, ReadError> ReadAll(const std::string& text) {
    std::istringstream in(text);
    RecordingReader reader(in);
    std::size_t events = 0;
    for (;;) {
        ReadStep step = reader.Next();
        if (auto* error = std::get_if<ReadError>(&step)) {
            return *error;
        }
        if (std::holds_alternative<EndOfRecording>(step)) {
            return events;
        }
        ++events;
    }
}

constexpr std::string_view HEAD = "# made by hand\nV: 1 lunaferctl 1.0.0.4 linux\n";
constexpr std::string_view STATION_HEAD = "V: 2 lunaferctl 1.0.0.4 linux\n";

TEST(RecordingReader, ReadsASoundRecordingThrough) {
    const std::string text = std::string(HEAD) +
                             "L: 000000.000100 ok 1 p\r\n"
                             "O: 000000.000200 1 p busy\n"
                             "O: 000000.000300 2 p ok\n"
                             "\n"
                             "E: 000000.000300 2 30 30000 timed-out 0\n"
                             "D: 000001.000000 removal\n";
    const auto result = ReadAll(text);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(result)) << std::get<ReadError>(result).message;
    EXPECT_EQ(std::get<std::size_t>(result), 6u);

    // Several dongles' conversations interleaved, each device in the one that opened it.
    const std::string station = std::string(STATION_HEAD) +
                                "L: 000000.000100 ok 2 p q\n"
                                "O: 000000.000200 @2 1 q ok\n"
                                "O: 000000.000300 @1 2 p ok\n"
                                "E: 000000.000400 @1 2 30 0 failed 0\n"
                                "E: 000000.000500 @2 1 30 0 failed 0\n"
                                "D: 000000.000600 removal\n"
                                "U: 000000.000700 interrupt\n";
    const auto interleaved = ReadAll(station);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(interleaved)) << std::get<ReadError>(interleaved).message;
    EXPECT_EQ(std::get<std::size_t>(interleaved), 8u);
}

TEST(RecordingReader, ProblemsBetweenLinesNameTheLine) {
    const struct {
        std::string text;
        std::size_t line;
        std::string_view why;
    } cases[] = {
        {"", 1, "no V: line"},
        {"# only a comment\n", 1, "no V: line"},
        {"# a comment\n\n# and another\n", 3, "no V: line"},
        {"L: 000000.000100 ok 0\n", 1, "first line must be the V: line"},
        {std::string(HEAD) + "V: 1 lunaferctl 1.0.0.4 linux\n", 3, "a second V: line"},
        {std::string(HEAD) + "L: 000002.000000 ok 0\nL: 000001.000000 ok 0\n", 4, "time goes back"},
        {std::string(HEAD) + "O: 000000.000100 2 p ok\n", 3, "must be 1"},
        {std::string(HEAD) + "E: 000000.000100 1 30 0 failed 0\n", 3, "device 1 was not opened"},
        {std::string(HEAD) + "O: 000000.000100 1 p busy\nE: 000000.000100 1 30 0 failed 0\n", 4,
         "device 1 was not opened"},
        {std::string(HEAD) + std::string(1 << 20, 'L') + "\nL: 000000.000100 ok 0\n", 3, "longer than 16384"},
        {std::string(HEAD) + "W: 000000.000100 1 1000 0 ok 64 zz\n", 3, "the byte count says 64"},
        // Format 1 holds one conversation: no dongle's mark, no interrupt.
        {std::string(HEAD) + "L: 000000.000100 @1 ok 0\n", 3, "needs format version 2"},
        {std::string(HEAD) + "U: 000000.000100 interrupt\n", 3, "needs format version 2"},
        {std::string(STATION_HEAD) +
             "L: 000000.000050 ok 2 p q\nO: 000000.000100 @1 1 p ok\nO: 000000.000150 @2 2 q ok\n"
             "E: 000000.000200 @2 1 30 0 failed 0\n",
         5, "device 1 was opened in another dongle's conversation"},
        {std::string(STATION_HEAD) +
             "L: 000000.000050 ok 1 p\nO: 000000.000100 @1 1 p ok\nE: 000000.000200 1 30 0 failed 0\n",
         4, "device 1 was opened in another dongle's conversation"},
        // The station numbers its turns as it starts them, one for each dongle its listings found;
        // each turn begins by opening its dongle.
        {std::string(STATION_HEAD) + "L: 000000.000050 ok 1 p\nO: 000000.000100 @1000000 1 p ok\n", 3,
         "turn @1000000 begins here, but the station's listings so far found 1 dongles"},
        {std::string(STATION_HEAD) + "O: 000000.000100 @1 1 p ok\n", 2, "listings so far found 0 dongles"},
        {std::string(STATION_HEAD) + "L: 000000.000100 @1 ok 1 p\n", 2, "begins with the open of its dongle"},
        {std::string(STATION_HEAD) +
             "L: 000000.000050 ok 1 p\nO: 000000.000100 @1 1 p ok\nO: 000000.000150 @2 2 p ok\n",
         4, "turn @2 begins here, but the station's listings so far found 1"},
        {std::string(STATION_HEAD) + "L: 000000.000050 ok 1 p\nL: 000000.000100 @1 ok 1 p\n", 3,
         "a dongle's turn (@1) begins with the open of its dongle (O:)"},
        // A minus zero is no time, nor any other number.
        {std::string(HEAD) + "L: -00000.000000 ok 0\n", 3, "the time must be"},
        {std::string(HEAD) + "L: 000000.-00000 ok 0\n", 3, "the time must be"},
        {std::string(HEAD) + "O: 000000.000100 1 p ok\nE: 000000.000200 1 -0 0 timed-out 0\n", 4, "the time-out"},
    };
    for (const auto& c : cases) {
        const auto result = ReadAll(c.text);
        ASSERT_TRUE(std::holds_alternative<ReadError>(result)) << c.text.substr(0, 200);
        EXPECT_EQ(std::get<ReadError>(result).line, c.line) << c.text.substr(0, 200);
        EXPECT_THAT(std::get<ReadError>(result).message, HasSubstr(std::string(c.why)));
    }
}

// What editors, full disks and the page's bounded recording leave in a file is read.
TEST(RecordingReader, AFileCutShortIsReadUpToItsCut) {
    const std::string sound = std::string(HEAD) + "L: 000000.000100 ok 1 p\nO: 000000.000200 1 p ok\n";
    // A last line without a line end (a full disk, a crash) ends the recording there; the lines
    // before it are read.
    std::istringstream torn(sound + "E: 000000.030000 1 30 30000 tim");
    RecordingReader reader(torn);
    std::vector<std::size_t> lines;
    ReadStep step = reader.Next();
    for (; std::holds_alternative<NumberedEvent>(step); step = reader.Next()) {
        lines.push_back(std::get<NumberedEvent>(step).line);
    }
    ASSERT_TRUE(std::holds_alternative<EndOfRecording>(step));
    EXPECT_EQ(std::get<EndOfRecording>(step).cutLine, 5u);
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(std::get<EndOfRecording>(reader.Next()).cutLine, 5u);  // and says so again

    // A file that ends in its line end has no cut; one whose V: line is torn has no recording.
    std::istringstream whole(sound);
    RecordingReader wholeReader(whole);
    for (step = wholeReader.Next(); std::holds_alternative<NumberedEvent>(step); step = wholeReader.Next()) {
    }
    EXPECT_EQ(std::get<EndOfRecording>(step).cutLine, 0u);
    const auto headless = ReadAll("V: 1 lunaferctl 1.0.0.4 lin");
    ASSERT_TRUE(std::holds_alternative<ReadError>(headless));
    EXPECT_THAT(std::get<ReadError>(headless).message, HasSubstr("no whole V: line"));
}

TEST(RecordingReader, AByteOrderMarkAndACutAreRead) {
    // As some editors save a text file.
    const auto marked =
        ReadAll("\xEF\xBB\xBF" + std::string(HEAD.substr(HEAD.find('\n') + 1)) + "L: 000000.000100 ok 0\n");
    ASSERT_TRUE(std::holds_alternative<std::size_t>(marked)) << std::get<ReadError>(marked).message;
    EXPECT_EQ(std::get<std::size_t>(marked), 2u);
    // Only before the first line.
    const auto late = ReadAll(std::string(HEAD) + "\xEF\xBB\xBFL: 000000.000100 ok 0\n");
    ASSERT_TRUE(std::holds_alternative<ReadError>(late));
    EXPECT_EQ(std::get<ReadError>(late).line, 3u);

    // After a cut, lines go on from what was left out: devices opened there, and their times.
    const std::string cut = std::string(HEAD) +
                            "L: 000000.000100 ok 1 p\n"
                            "O: 000000.000200 1 p ok\n"
                            "C: 000001.000000 5000\n"
                            "O: 000900.000000 4 p ok\n"
                            "E: 000900.030000 3 30 30000 timed-out 0\n";
    const auto afterCut = ReadAll(cut);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(afterCut)) << std::get<ReadError>(afterCut).message;
    EXPECT_EQ(std::get<std::size_t>(afterCut), 6u);
    // Their times still never go back.
    const auto back = ReadAll(cut + "L: 000001.000000 ok 0\n");
    ASSERT_TRUE(std::holds_alternative<ReadError>(back));
    EXPECT_THAT(std::get<ReadError>(back).message, HasSubstr("time goes back"));
}

}  // namespace
}  // namespace lunafer::record
