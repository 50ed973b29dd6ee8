#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

#include "cli/station/simulated_arrivals.h"
#include "cli/station/station_record.h"
#include "hid/forwarding_hid.h"
#include "hid/sim/simulated_machine.h"
#include "stack/serialized_hid_system.h"
#include "tests/cli/station_fixture.h"

namespace lunafer::cli {

namespace {

using fixture::CsvColumn;
using fixture::FakeClock;
using fixture::FakeConsole;
using fixture::MemoryLog;
using fixture::QueuedEvents;

// Zero-based positions in a CSV record: time is 0, path 1, the two info texts 2 and 3, the outcome
// 4. They must follow the order in which CsvRecord writes the fields.
constexpr std::size_t PATH_COLUMN = 1;
constexpr std::size_t OUTCOME_COLUMN = 4;
constexpr std::size_t DONGLE_PAR1_COLUMN = 5;

// Goes through the real parser, so a test gets the same defaults and checks as the command line. A
// refused list throws from std::get and fails the test.
Options Parsed(std::vector<std::string_view> arguments) {
    return std::get<Options>(ParseArguments(arguments));
}

// The station on the fake clock, every session stepped on the test's thread.
struct StationRun {
    // These keep their state after a run (the time reached, the interrupt, the text written), so a
    // second run needs a new StationRun.
    FakeClock clock;
    FakeConsole console;
    MemoryLog log;

    int Run(const Options& options, HidSystem& hid, DeviceEvents& events) {
        InlineRunner runner(clock);
        LogFileSink sink = fixture::SinkOf(log, options);
        StationSetup setup{hid, clock, console, events, runner, &sink, [] { return std::int64_t{1797396067000}; }};
        return RunStation(options, setup);
    }
    // The whole station on `--sim-arrivals` virtual dongles, until `records` outcomes are logged
    // or ten minutes of the fake clock have passed.
    int RunArrivals(const Options& options, std::size_t records) {
        sim::SimulatedMachine machine(options.sim);
        std::mutex mutex;
        stack::SerializedHidSystem hid(machine, mutex, true);
        SimulatedArrivals events(machine, clock, mutex);
        StopAt(records, 10 * 60 * 1000);
        return Run(options, hid, events);
    }
    // Ends the run once the log holds `records` records, or after `limitMs`.
    void StopAt(std::size_t records, std::int64_t limitMs) {
        clock.onSleep = [this, records, limitMs](int) {
            if (log.Lines().size() >= records + 1 || clock.now >= limitMs) {
                clock.interrupted = true;
            }
        };
    }
};

// ---- Virtual dongles arriving and leaving at random (seeded) times ----

class RandomArrivalsTest : public ::testing::TestWithParam<int> {};

// The short timeout and the mixed pairing give the outcomes room to differ. That each of the four
// comes up among 24 dongles is a property of the seeds listed below, not of every seed, so a
// change to how the simulation draws its random numbers can call for other seeds.
TEST_P(RandomArrivalsTest, EachDongleGetsOneRecordAndEveryOutcomeComesUp) {
    const std::string seed = std::to_string(GetParam());
    const Options options = Parsed({"station", "--log", "mem.csv", "--timeout", "5", "--simulate", "--sim-arrivals",
                                    "24", "--sim-gap", "2500", "--sim-pairing", "mixed", "--sim-seed", seed});
    StationRun run;
    ASSERT_EQ(run.RunArrivals(options, 24), 0);

    const std::vector<std::string> lines = run.log.Lines();
    ASSERT_EQ(lines.size(), 25u) << run.log.text;
    EXPECT_EQ(lines[0] + "\n", CsvHeader());
    // Dongles stay plugged in a while after their outcome: none is paired twice.
    const std::vector<std::string> paths = CsvColumn(lines, PATH_COLUMN);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 24u);
    const std::vector<std::string> outcomes = CsvColumn(lines, OUTCOME_COLUMN);
    for (const char* expected : {"paired", "failed", "timeout", "pulled-out"}) {
        EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), expected), outcomes.end()) << expected;
    }
    const std::vector<std::string> addresses = CsvColumn(lines, DONGLE_PAR1_COLUMN);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        // An interrupted record would mean that the run ended while a dongle was still being
        // paired. Values start at the first record, so value i belongs to line i + 1.
        EXPECT_TRUE(outcomes[i] != "error" && outcomes[i] != "interrupted") << lines[i + 1];
        EXPECT_EQ(addresses[i].size(), 14u) << lines[i + 1];  // every dongle was seen pairing
    }
    // Counted from the log, so the check below compares the station's own totals with what it
    // wrote.
    const auto count = [&](const char* outcome) {
        return std::to_string(std::count(outcomes.begin(), outcomes.end(), outcome));
    };
    EXPECT_NE(run.console.out.find("Station: paired " + count("paired") + ", failed " + count("failed") +
                                   ", timed out " + count("timeout") + ", pulled out " + count("pulled-out")),
              std::string::npos)
        << run.console.out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomArrivalsTest, ::testing::Values(1, 2, 3, 4, 5));

TEST(RandomArrivals, TheSameSeedGivesTheSameLog) {
    const Options options = Parsed({"station", "--log", "mem.csv", "--timeout", "3", "--simulate", "--sim-arrivals",
                                    "10", "--sim-gap", "1000", "--sim-pairing", "mixed", "--sim-seed", "42"});
    // Each pass builds its run anew, so the clock starts over and nothing but the seed and the
    // options can shape the text. A dependence on real time or on thread order would show as a
    // difference.
    std::string logs[2];
    for (std::string& text : logs) {
        StationRun run;
        ASSERT_EQ(run.RunArrivals(options, 10), 0);
        text = run.log.text;
    }
    EXPECT_EQ(logs[0], logs[1]);
}

// ---- One dongle, each way a turn can end ----

struct EndCase {
    // One way for a turn to end. setUp changes the dongle after it has been plugged in and before
    // the station starts.
    const char* name;
    std::function<void(sim::VirtualHidSystem&, sim::VirtualHidSystem::InterfaceId)> setUp;
    const char* outcome;
    const char* detail;  // part of the detail column, or "" for none
};

class OneDongleTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(OneDongleTest, EndsWithItsOutcome) {
    sim::VirtualHidSystem hid;
    sim::FirmwareConfig firmware;
    firmware.pollsPerStage = 2;
    const auto id = sim::PopulateScenario(hid, {firmware, true});
    GetParam().setUp(hid, id);
    StationRun run;
    QueuedEvents events(run.clock);
    run.StopAt(1, 5 * 60 * 1000);
    // The timeout of ten seconds is far below the limit of five minutes, so a dongle that never
    // finishes ends by the station's own timeout and not by the interrupt.
    ASSERT_EQ(run.Run(Parsed({"station", "--log", "mem.csv", "--timeout", "10"}), hid, events), 0);
    const std::vector<std::string> lines = run.log.Lines();
    ASSERT_EQ(lines.size(), 2u) << run.log.text;
    EXPECT_EQ(CsvColumn(lines, OUTCOME_COLUMN)[0], GetParam().outcome) << lines[1];
    // The search covers the whole record. That lets the timed-out row check the seconds with
    // ",10.000,", lets ",\"\"" stand for an empty quoted field, and makes an empty text match any
    // line.
    EXPECT_NE(lines[1].find(GetParam().detail), std::string::npos) << lines[1];
    EXPECT_EQ(hid.openDeviceCount(), 0);  // each session lets its dongle go
}

// The timed-out row asks for 1 << 20 polls per stage, 1,048,576, so that the ten-second timeout
// comes first. The last row pulls the dongle out at its first read, before pairing has begun, and
// still expects "pulled-out" rather than "error".
INSTANTIATE_TEST_SUITE_P(
    Table, OneDongleTest,
    ::testing::Values(
        EndCase{"Paired", [](auto&, auto) {}, "paired", ",\"\""},
        EndCase{"Failed",
                [](auto& hid, auto id) {
                    // Assigning a new dongle drops the firmware settings the scenario was made
                    // with, so the two polls per stage are given again. The id stays the same.
                    hid.dongle(id) =
                        sim::VirtualDongle({.pairingOutcome = sim::PairingOutcome::Failure, .pollsPerStage = 2});
                },
                "failed", ",\"\""},
        EndCase{"TimedOut", [](auto& hid, auto id) { hid.dongle(id) = sim::VirtualDongle({.pollsPerStage = 1 << 20}); },
                "timeout", ",10.000,"},
        EndCase{"OldFirmware", [](auto& hid, auto id) { hid.dongle(id) = sim::VirtualDongle(fixture::OldFirmware()); },
                "error", "Sent the enter-pairing command, but its outcome cannot be followed"},
        EndCase{"PermissionDenied", [](auto& hid, auto id) { hid.SetOpenError(id, OpenError::PermissionDenied); },
                "error", "permission denied"},
        EndCase{"Silent", [](auto& hid, auto id) { hid.faults(id).silent = true; }, "error",
                "did not answer the identification request"},
        EndCase{"PulledOutWhileIdentifying", [](auto& hid, auto id) { hid.faults(id).unplugAtRead = 1; }, "pulled-out",
                ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Plugging: pulled out mid-pairing, replugged, left plugged in ----

TEST(StationPlugging, PulledOutMidPairingIsRecordedAndPairedAgainWhenReplugged) {
    sim::VirtualHidSystem hid;
    sim::FirmwareConfig firmware;
    firmware.pollsPerStage = 5;
    const auto id = sim::PopulateScenario(hid, {firmware, true});
    StationRun run;
    QueuedEvents events(run.clock);
    run.clock.onSleep = [&](int) {
        // One line means that only the header is there, so this pulls the dongle out once: after
        // the record of the pull-out there are two lines, and the replugged dongle is left alone.
        if (run.clock.now >= 1200 && hid.IsPlugged(id) && run.log.Lines().size() == 1) {
            hid.Unplug(id);
            events.queue.push_back(DeviceChange::Removal);
        } else if (run.clock.now >= 3000 && !hid.IsPlugged(id)) {
            // Plugging changes what the station finds when it looks, and the event gives it a
            // reason to look. The hook does both in the same step.
            hid.Plug(id);
            events.queue.push_back(DeviceChange::Arrival);
        }
        // Three lines are the header, the pull-out and the pairing that follows. The minute is the
        // way out if the second record never comes.
        run.clock.interrupted = run.log.Lines().size() >= 3 || run.clock.now > 60000;
    };
    ASSERT_EQ(run.Run(Parsed({"station", "--log", "mem.csv"}), hid, events), 0);
    const std::vector<std::string> lines = run.log.Lines();
    ASSERT_EQ(lines.size(), 3u) << run.log.text;
    EXPECT_EQ(CsvColumn(lines, OUTCOME_COLUMN), (std::vector<std::string>{"pulled-out", "paired"}));
    EXPECT_EQ(CsvColumn(lines, DONGLE_PAR1_COLUMN)[0].size(), 14u);  // what it showed while pairing
    // One open for each time it was plugged in: a replugged dongle gets a new session even though
    // its path was already handled.
    EXPECT_EQ(hid.opensOf(id), 2);
    EXPECT_NE(run.console.out.find("pulled out 1"), std::string::npos);
}

// Remembers when each path was opened, on the fake clock.
class TimedOpens final : public ForwardingHidSystem {
public:
    TimedOpens(HidSystem& inner, Clock& clock) : ForwardingHidSystem(inner), clock_(clock) {}
    OpenResult Open(const std::string& path) override {
        // Noted before the call is passed on, so an open that fails is listed too.
        opens.emplace_back(path, clock_.NowMs());
        return ForwardingHidSystem::Open(path);
    }
    std::vector<std::pair<std::string, std::int64_t>> opens;

private:
    Clock& clock_;
};

TEST(StationPlugging, ADongleIsOpenedWhenTheSettleAfterTheLastArrivalIsOver) {
    sim::VirtualHidSystem virtualHid;
    sim::PopulateScenario(virtualHid);
    // Both are added and unplugged before the run, so the hook needs only their ids to plug them
    // in later.
    const auto first = virtualHid.AddDongle({}, sim::VirtualDonglePath(2));
    const auto second = virtualHid.AddDongle({}, sim::VirtualDonglePath(3));
    virtualHid.Unplug(first);
    virtualHid.Unplug(second);
    StationRun run;
    TimedOpens hid(virtualHid, run.clock);
    QueuedEvents events(run.clock);
    const auto plugAt = [&](std::int64_t at, sim::VirtualHidSystem::InterfaceId id) {
        // The check for being plugged in makes this act once, although the hook calls it at each
        // sleep from then on.
        if (run.clock.now >= at && !virtualHid.IsPlugged(id)) {
            virtualHid.Plug(id);
            events.queue.push_back(DeviceChange::Arrival);
        }
    };
    run.clock.onSleep = [&](int) {
        plugAt(1000, first);
        plugAt(1300, second);
        // Four lines: the header and one record for each of the three dongles.
        run.clock.interrupted = run.log.Lines().size() >= 4;
    };
    ASSERT_EQ(run.Run(Parsed({"station", "--log", "mem.csv"}), hid, events), 0);
    // The dongle plugged in from the start is opened at once; the two arrivals share the look
    // that comes 500 ms after the later one.
    using Open = std::pair<std::string, std::int64_t>;
    // The second arrival, at 1300, starts the wait of 500 ms again, which gives 1800 for both. If
    // the wait ran from the first arrival, the second path would be opened at 1500.
    EXPECT_EQ(hid.opens, (std::vector<Open>{{sim::VirtualDonglePath(1), 0},
                                            {sim::VirtualDonglePath(2), 1800},
                                            {sim::VirtualDonglePath(3), 1800}}));
}

// The number of records is exact without --repeat and a minimum with it, where it depends on how
// many turns fit in the time.
struct RepeatCase {
    bool repeat;
    std::size_t records;
};

class StaysPluggedTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(StaysPluggedTest, IsPairedAgainOnlyWithRepeat) {
    sim::VirtualHidSystem hid;
    sim::PopulateScenario(hid);
    StationRun run;
    QueuedEvents events(run.clock);
    // Without --repeat there is a single record, so the limit of 12 seconds is what ends that run.
    // It leaves time for several more looks at a dongle that must not be paired again.
    run.StopAt(100, 12000);
    std::vector<std::string_view> arguments{"station", "--log", "mem.csv"};
    if (GetParam().repeat) {
        arguments.push_back("--repeat");
    }
    // Another device's arrival now and then makes the station look again.
    run.clock.onSleep = [&, inner = run.clock.onSleep](int sleeps) {
        if (sleeps % 20 == 0) {
            events.queue.push_back(DeviceChange::Arrival);
        }
        // The hook set by StopAt was copied into "inner" before this one replaced it. Without this
        // call nothing would end the run.
        inner(sleeps);
    };
    ASSERT_EQ(run.Run(Parsed(arguments), hid, events), 0);
    const std::vector<std::string> lines = run.log.Lines();
    if (GetParam().repeat) {
        EXPECT_GE(lines.size() - 1, GetParam().records) << run.log.text;
    } else {
        EXPECT_EQ(lines.size() - 1, GetParam().records) << run.log.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StaysPluggedTest, ::testing::Values(RepeatCase{false, 1}, RepeatCase{true, 3}));

// ---- The log ----

TEST(StationLog, AFailingLogStopsTheStationAndSaysWhichOutcomeIsMissing) {
    sim::VirtualHidSystem hid;
    sim::PopulateScenario(hid);
    // The second dongle supplies the record that no longer fits.
    hid.AddDongle({}, sim::VirtualDonglePath(2));
    StationRun run;
    // The log counts the records it has accepted: the header is let in at 0, the first record at
    // 1, and the next is refused at 2.
    run.log.failFrom = 2;  // the header and one record fit
    QueuedEvents events(run.clock);
    run.StopAt(100, 60000);
    EXPECT_EQ(run.Run(Parsed({"station", "--log", "full.csv"}), hid, events), ToInt(ExitCode::LogFailed));
    EXPECT_EQ(run.log.Lines().size(), 2u);
    EXPECT_NE(run.console.err.find("Could not write the log full.csv: No space left on device."), std::string::npos)
        << run.console.err;
    EXPECT_NE(run.console.err.find("(paired) is not in it"), std::string::npos) << run.console.err;
    // Shows that the station stopped because of the log and not because the time limit interrupted
    // it.
    EXPECT_LT(run.clock.now, 60000);
}

// Once the log fails, the outcomes that finish with the failed one and those that the stop
// interrupts are not in it: each is printed, and kept on standard error as the record the log
// would hold; the summary counts them.
TEST(StationLog, EveryOutcomeThatIsNotInAFailedLogIsKeptOnStandardError) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "csv");
        sim::VirtualHidSystem hid;
        sim::PopulateScenario(hid);
        for (int serial = 2; serial <= 4; ++serial) {
            hid.AddDongle({}, sim::VirtualDonglePath(serial));  // all four pair at the same moment
        }
        hid.AddDongle({.pollsPerStage = 1 << 20}, sim::VirtualDonglePath(5));  // still pairing at the stop
        StationRun run;
        run.log.failFrom = json ? 1 : 2;  // one record fits
        QueuedEvents events(run.clock);
        run.StopAt(100, 60000);
        std::vector<std::string_view> arguments{"station", "--log", "full.log"};
        if (json) {
            arguments.push_back("--json");
        }
        EXPECT_EQ(run.Run(Parsed(arguments), hid, events), ToInt(ExitCode::LogFailed));
        const std::vector<std::string> logged = run.log.Lines();
        ASSERT_EQ(logged.size(), json ? 1u : 2u) << run.log.text;

        std::vector<std::string> printed = fixture::SplitLines(run.console.out);
        ASSERT_EQ(printed.size(), 6u) << run.console.out;  // five outcomes and the summary
        const std::string summary = printed.back();
        printed.pop_back();
        std::vector<std::string> kept;
        for (const std::string& line : fixture::SplitLines(run.console.err)) {
            if (!line.starts_with("lunaferctl:")) {
                kept.push_back(line);
            }
        }
        ASSERT_EQ(kept.size(), 4u) << run.console.err;
        // Between them, the log and standard error hold every printed outcome once (the records
        // differ by their paths).
        std::set<std::string> records(kept.begin(), kept.end());
        records.insert(logged.back());
        EXPECT_EQ(records.size(), 5u) << run.console.err;
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                                [&](const std::string& r) { return r.find("interrupted") != std::string::npos; }),
                  1)
            << run.console.err;
        if (json) {
            for (const std::string& line : printed) {
                EXPECT_TRUE(records.contains(line)) << line;
            }
            EXPECT_NE(summary.find("\"not_logged\":4,"), std::string::npos) << summary;
        } else {
            EXPECT_NE(summary.find("4 outcomes are not in the log"), std::string::npos) << summary;
            EXPECT_EQ(
                std::count_if(printed.begin(), printed.end(),
                              [](const std::string& line) { return line.find("  paired  ") != std::string::npos; }),
                4);
        }
    }
}

TEST(StationLog, JsonLinesCarryTheSameFieldsWithoutAHeader) {
    sim::VirtualHidSystem hid;
    sim::PopulateScenario(hid);
    StationRun run;
    QueuedEvents events(run.clock);
    // Ends at the first text in the log. StopAt(1, ...) would wait for a second line, which does
    // not come without a header.
    run.clock.onSleep = [&](int) { run.clock.interrupted = !run.log.text.empty(); };
    ASSERT_EQ(run.Run(Parsed({"station", "--json", "--log", "mem.jsonl"}), hid, events), 0);
    const std::vector<std::string> lines = run.log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("{\"time\":\"2026-12-16T04:41:07Z\",\"path\":")) << lines[0];
    EXPECT_NE(lines[0].find("\"outcome\":\"paired\",\"dongle_par1\":\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"detail\":null}"), std::string::npos) << lines[0];
    // The output is the same record, then the summary as an object.
    EXPECT_TRUE(run.console.out.starts_with(lines[0] + "\n{\"summary\":\"station\",\"paired\":1,")) << run.console.out;
}

TEST(StationRecord, DeviceTextsAreEscapedForCsvAndJson) {
    StationRecord record;
    record.time = "2026-12-16T04:41:07Z";
    record.path = "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02";
    record.outcome.result = StationResult::Error;
    // The first text starts with '=', which a spreadsheet would run as a formula, and holds quotes
    // and a comma. The second holds a line end, a control character and a byte above 0x7F.
    record.outcome.info = DongleInfo{"=HYPERLINK(\"x\"),1", std::string("a\nb\x01\xff"), {}};
    record.outcome.elapsedMs = 1234;
    record.outcome.detail = "said \"no\"";
    // CSV puts an apostrophe before the '=', doubles the quotes and writes control characters as
    // \x0A and \x01, which keeps the record on one line. The byte FF is taken as U+00FF and
    // written in UTF-8 as C3 BF. Values that are not there become empty fields.
    EXPECT_EQ(CsvRecord(record),
              "2026-12-16T04:41:07Z,\"/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02\",\"'=HYPERLINK(\"\"x\"\"),1\","
              "\"a\\x0Ab\\x01\xc3\xbf\",error,,,,,1.234,\"said \"\"no\"\"\"\n");
    // JSON needs no apostrophe, so the '=' stays as it is. Control characters and U+00FF get
    // JSON's own escapes, and missing values are null.
    EXPECT_EQ(JsonRecord(record),
              "{\"time\":\"2026-12-16T04:41:07Z\",\"path\":\"/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02\","
              "\"info1\":\"=HYPERLINK(\\\"x\\\"),1\",\"info2\":\"a\\nb\\u0001\\u00ff\",\"outcome\":\"error\","
              "\"dongle_par1\":null,\"dongle_par2\":null,\"keyboard_par1\":null,\"keyboard_par2\":null,"
              "\"seconds\":1.234,\"detail\":\"said \\\"no\\\"\"}\n");
    EXPECT_EQ(IsoUtcTime(0), "1970-01-01T00:00:00Z");
    // The milliseconds are cut off, not rounded: 999 ms past the second still gives :07.
    EXPECT_EQ(IsoUtcTime(1797396067999), "2026-12-16T04:41:07Z");
}

// A device text that would reorder or hide the rest of a line read in a terminal or an editor: the
// CSV writes it as the terminal does (\uXXXX, as it writes controls as \xNN), and the JSON line
// keeps every character, in ASCII.
TEST(StationRecord, NoDeviceTextReordersTheLogsLines) {
    StationRecord record;
    record.time = "2026-12-16T04:41:07Z";
    record.path = "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02";
    record.outcome.result = StationResult::Paired;
    record.outcome.info = DongleInfo{
        "\xE2\x80\xAE"
        "deriap",
        std::string("a\xE2\x81\xA6\xE2\x80\xA9\xE2\x80\x8B\xEF\xBB\xBF"),
        {}};
    const std::string csv = CsvRecord(record);
    EXPECT_NE(csv.find(",\"\\u202Ederiap\",\"a\\u2066\\u2029\\u200B\\uFEFF\","), std::string::npos) << csv;
    const std::string json = JsonRecord(record);
    EXPECT_NE(json.find(R"("info1":"\u202ederiap","info2":"a\u2066\u2029\u200b\ufeff")"), std::string::npos) << json;
    for (const std::string& line : {csv, json, OutcomeLine(record)}) {
        for (const char c : line) {
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line;
        }
    }
}

// OWASP's characters that make a spreadsheet read a field as a formula, also after spaces and in
// their full-width forms: the field gets a leading '. A tab or carriage return first is escaped
// (\x09), which no spreadsheet reads as a formula.
TEST(StationRecord, NoDeviceTextIsReadAsAFormula) {
    const struct {
        std::string info1;
        std::string field;
    } cases[] = {
        {"=1+1", "\"'=1+1\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"\t=1+1", "\"\\x09=1+1\""},
        {"\r=1+1", "\"\\x0D=1+1\""},
        {"  =1+1", "\"'  =1+1\""},
        {"\xC2\xA0\xE3\x80\x80+1", "\"'\xC2\xA0\xE3\x80\x80+1\""},  // no-break and ideographic spaces
        {"\xEF\xBC\x9D"
         "1+1",
         "\"'\xEF\xBC\x9D"
         "1+1\""},  // full-width =
        {"\xEF\xBC\x8B"
         "1",
         "\"'\xEF\xBC\x8B"
         "1\""},  // full-width +
        {"\xEF\xBC\x8D"
         "1",
         "\"'\xEF\xBC\x8D"
         "1\""},  // full-width -
        {"\xEF\xBC\xA0"
         "x",
         "\"'\xEF\xBC\xA0"
         "x\""},                              // full-width @
        {"\xEF\xBB\xBF=1", "\"\\uFEFF=1\""},  // escaped first
        {"Lunafer Dongle =1", "\"Lunafer Dongle =1\""},
        {" x", "\" x\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        StationRecord record;
        record.outcome.info = DongleInfo{c.info1, std::nullopt, {}};
        const std::string csv = CsvRecord(record);
        EXPECT_NE(csv.find("," + c.field + ","), std::string::npos) << c.info1 << ": " << csv;
    }
}

// ---- The terminal ----

TEST(StationTerminal, ShowsALiveTableThenTakesItAwayForTheSummary) {
    sim::VirtualHidSystem hid;
    // So many polls per stage keep the dongle in pairing for the whole run, so the table still has
    // a live row when the interrupt comes after three seconds.
    sim::PopulateScenario(hid, {{.pollsPerStage = 1 << 20}, true});
    StationRun run;
    run.console.terminal = true;
    QueuedEvents events(run.clock);
    run.StopAt(100, 3000);
    ASSERT_EQ(run.Run(Parsed({"station"}), hid, events), 0);
    const std::string& out = run.console.out;
    EXPECT_NE(out.find("DONGLE"), std::string::npos);
    EXPECT_NE(out.find("  pairing: Pairing...  "), std::string::npos) << out;
    // Each row fits in 80 columns, so the table is redrawn in place.
    for (std::string row : fixture::SplitLines(out)) {
        // Table rows end with the sequence that clears the rest of the line, which tells them from
        // plain lines.
        if (!row.ends_with("\x1b[K")) {
            continue;
        }
        // Both sequences are three bytes long and take no space on screen, so they are cut off
        // before the width is measured, along with whatever stood before the erasure.
        row.resize(row.size() - 3);
        if (const std::size_t j = row.find("\x1b[J"); j != std::string::npos) {
            row = row.substr(j + 3);
        }
        EXPECT_LE(row.size(), 80u) << row;
    }
    EXPECT_NE(out.find("paired 0, failed 0, timed out 0, pulled out 0, errors 0\x1b[K\n"), std::string::npos);
    const std::size_t summary = out.find("Station: ");
    // Must stop the test here, since substr with npos throws when the messages below are built.
    ASSERT_NE(summary, std::string::npos);
    // The table was erased for good: after its last erasure come plain lines only.
    EXPECT_EQ(out.find("\x1b[", out.rfind("\x1b[J") + 3), std::string::npos) << out.substr(summary);
    // The dongle that was still pairing when the run ended is counted under interrupted, not
    // dropped from the totals.
    EXPECT_NE(out.find("interrupted 1"), std::string::npos) << out.substr(summary);
}

// ---- Several at once, on their own threads ----

class RealClock final : public Clock {
public:
    // A steady clock never goes back, so waits stay right if the system time is changed during the
    // test.
    std::int64_t NowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // The flag is read after the wait, so an interrupt does not cut a sleep short; it is seen when
    // the sleep ends.
    bool Sleep(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return !interrupted;
    }
    bool Interrupted() override { return interrupted; }
    // Atomic because the test's thread sets it while the station's threads read it.
    std::atomic<bool> interrupted{false};
};

class IdleEvents final : public DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass /*deviceClass*/) override { return true; }
    void SetListener(Listener /*listener*/) override {}
    void Wait(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// A gate that holds a dongle's writes until the test opens it: a dongle stalled for as long as
// the test likes.
struct Gate {
    // Guards both values below, which the test's thread and the gated device use at the same time.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Counts the writes that have reached the gate and is never lowered, so a value of 1 means
    // that no second write has been tried.
    int waiting = 0;
};

class GatedDevice final : public HidDevice {
public:
    GatedDevice(std::unique_ptr<HidDevice> inner, Gate& gate) : inner_(std::move(inner)), gate_(gate) {}
    bool Write(const HidReport& report, int timeoutMs) override {
        std::unique_lock lock(gate_.mutex);
        ++gate_.waiting;
        // A wait gives up the mutex, so the test can read the count meanwhile. After 60 seconds
        // the write goes on even if the gate is shut, so a failing test still ends. Once the gate
        // is open, later writes pass without waiting.
        gate_.opened.wait_for(lock, std::chrono::seconds(60), [&] { return gate_.open; });
        // Released first, so that the gate's mutex is not held during the real write.
        lock.unlock();
        return inner_->Write(report, timeoutMs);
    }
    ReadOutcome Read(HidReport& buffer, int timeoutMs) override { return inner_->Read(buffer, timeoutMs); }

private:
    std::unique_ptr<HidDevice> inner_;
    Gate& gate_;
};

class GatedSystem final : public ForwardingHidSystem {
public:
    GatedSystem(HidSystem& inner, std::string gatedPath, Gate& gate)
        : ForwardingHidSystem(inner), gatedPath_(std::move(gatedPath)), gate_(gate) {}
    OpenResult Open(const std::string& path) override {
        OpenResult opened = ForwardingHidSystem::Open(path);
        // A failed open has no device to wrap and goes back unchanged, with its error.
        if (opened.device && path == gatedPath_) {
            opened.device = std::make_unique<GatedDevice>(std::move(opened.device), gate_);
        }
        return opened;
    }

private:
    std::string gatedPath_;
    Gate& gate_;
};

TEST(StationThreads, AStalledDongleHoldsUpNoOther) {
    sim::VirtualHidSystem virtualHid;
    sim::FirmwareConfig firmware;
    firmware.pollsPerStage = 1;
    sim::PopulateScenario(virtualHid, {firmware, true});
    for (int serial = 2; serial <= 4; ++serial) {
        virtualHid.AddDongle(firmware, sim::VirtualDonglePath(serial));
    }
    std::mutex mutex;
    stack::SerializedHidSystem serialized(virtualHid, mutex, true);
    Gate gate;
    GatedSystem hid(serialized, sim::VirtualDonglePath(1), gate);
    RealClock clock;
    FakeConsole console;
    MemoryLog log;
    IdleEvents events;
    ThreadedRunner runner(clock);
    const Options options = Parsed({"station", "--log", "mem.csv"});
    LogFileSink sink = fixture::SinkOf(log, options);
    StationSetup setup{hid, clock, console, events, runner, &sink, [] { return std::int64_t{0}; }};
    int code = -1;
    std::thread station([&] { code = RunStation(options, setup); });

    const bool othersDone = log.AwaitLines(4, std::chrono::seconds(30));
    {
        const std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.waiting, 1);  // the stalled dongle is still in its first write
        gate.open = true;
    }
    gate.opened.notify_all();
    const bool allDone = log.AwaitLines(5, std::chrono::seconds(30));
    clock.interrupted = true;
    station.join();
    ASSERT_TRUE(othersDone && allDone) << log.text;
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(CsvColumn(lines, OUTCOME_COLUMN), (std::vector<std::string>(4, "paired")));
    EXPECT_EQ(CsvColumn(lines, PATH_COLUMN).back(), "\"" + sim::VirtualDonglePath(1) + "\"");
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace lunafer::cli
