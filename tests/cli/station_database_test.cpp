// The station's records on their way to a database: the row each outcome becomes, the spool line
// it waits as, the address --log takes, the schema check, and the writer over a fake database
// that goes away, loses an acknowledgement or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "cli/log_target.h"
#include "cli/station/database_row.h"
#include "cli/station/database_schema.h"
#include "cli/station/database_sink.h"
#include "cli/station/spool_place.h"
#include "cli/station/station.h"
#include "cli/station/station_board.h"
#include "hid/sim/virtual_hid_system.h"
#include "tests/cli/database_fakes.h"
#include "tests/cli/station_fixture.h"
#include "tests/support/await_within.h"

namespace lunafer::cli {
namespace {

using fixture::FakeDatabase;
using fixture::MemorySpool;
using lunafer::testing::AwaitWithin;

constexpr auto BOUND = std::chrono::seconds(20);

StationRecord Record(std::string path, std::optional<DongleInfo> info = {}, std::string detail = {}) {
    StationRecord record;
    record.time = "2026-12-16T04:41:07Z";
    record.path = std::move(path);
    record.outcome.result = detail.empty() ? StationResult::Paired : StationResult::Error;
    record.outcome.info = std::move(info);
    if (record.outcome.result == StationResult::Paired) {
        ShownStatus status;
        status.dongle.par1 = "E8-AA-BD-63-3F";
        status.dongle.par2 = "26-2E-25-12-5E";
        status.keyboard.par1 = "84-55-4C-96-C9";
        status.keyboard.par2 = "78-52-D0-C6-DB";
        record.outcome.status = status;
    }
    record.outcome.elapsedMs = 801;
    record.outcome.detail = std::move(detail);
    return record;
}

// The CSV field's text: its quotes taken off, its doubled quotes single again.
std::string Unquoted(std::string field) {
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        field = field.substr(1, field.size() - 2);
    }
    for (std::size_t at = 0; (at = field.find("\"\"", at)) != std::string::npos; ++at) {
        field.erase(at, 1);
    }
    return field;
}

const std::string HOSTILE_PATH = "/dev/hidraw'); DROP TABLE lunafer_station_record; --\\\"\x00\xff\x1b[2J" +
                                 std::string(10000, 'A') + "#vid_1fc9&pid_e8d8&mi_02";

// The CSV log's columns, as its header names them.
constexpr std::string_view CSV_COLUMNS[] = {"time",          "path",        "info1",       "info2",
                                            "outcome",       "dongle_par1", "dongle_par2", "keyboard_par1",
                                            "keyboard_par2", "seconds",     "detail"};

// ---- The row: the CSV record's texts, byte for byte, with the station and the record id ----

TEST(DatabaseRow, HoldsTheCsvRecordsTextsByteForByte) {
    const std::string path(HOSTILE_PATH.data(), HOSTILE_PATH.size());
    const StationRecord records[] = {
        Record(path, DongleInfo{"=cmd|' /C calc'!A0,\"quoted\",back\\slash", std::string("a\nb\x01\xff\x80"), {}}),
        Record("/dev/hidraw3", DongleInfo{"Lunafer Dongle", std::nullopt, {}}, "said 'no'; \x7f"),
        Record("/dev/hidraw4"),
    };
    for (const StationRecord& record : records) {
        const DatabaseRow row = RowOf(record, "line-1", "1b4e28ba-2fa1-41d2-883f-0016d3cca427");
        const std::vector<std::string> lines = fixture::SplitLines(CsvHeader() + CsvRecord(record));
        for (std::size_t column = 1; column < std::size(CSV_COLUMNS); ++column) {
            const std::string name(CSV_COLUMNS[column]);
            const std::string field = Unquoted(fixture::CsvColumn(lines, column)[0]);
            const std::optional<std::string>& value = row[name];
            if (value) {
                EXPECT_EQ(*value, field) << name;
                EXPECT_EQ(value->find('\0'), std::string::npos) << name;
            } else {
                EXPECT_EQ(field, "") << name << ": null in the row, so empty in the CSV";
            }
        }
        EXPECT_EQ(row["station"], "line-1");
        EXPECT_EQ(row["time"], "2026-12-16T04:41:07Z");
        EXPECT_EQ(row["seconds"], "0.801");
    }
    // Null where the JSON record has null: no identification, no status, no detail.
    const DatabaseRow bare = RowOf(Record("/dev/hidraw4"), "s", "00000000-0000-4000-8000-000000000000");
    EXPECT_FALSE(bare["info1"] || bare["info2"] || bare["detail"]);
    EXPECT_TRUE(bare["dongle_par1"] && bare["keyboard_par2"]);
    const DatabaseRow noStatus = RowOf(Record("/dev/hidraw4", DongleInfo{"x", std::nullopt, {}}, "no"), "s",
                                       "00000000-0000-4000-8000-000000000000");
    EXPECT_TRUE(noStatus["info1"] && !noStatus["info2"] && !noStatus["dongle_par1"] && noStatus["detail"]);
    EXPECT_GE(RowOf(records[0], "s", "x")["path"]->size(), 10000u);
}

TEST(DatabaseRow, ASpoolLineReadsBackAsTheSameRow) {
    const std::string path(HOSTILE_PATH.data(), HOSTILE_PATH.size());
    for (const StationRecord& record :
         {Record(path, DongleInfo{"\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x94\x91 \"\\", std::string("\xff\xfe"), {}}),
          Record("/dev/hidraw1", std::nullopt, "detail\twith\ttabs")}) {
        const DatabaseRow row = RowOf(record, "\xc3\xa9tage 2", "1b4e28ba-2fa1-41d2-883f-0016d3cca427");
        std::string line = SpoolLine(row);
        ASSERT_TRUE(line.ends_with('\n'));
        line.pop_back();
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
        const auto read = RowOfSpoolLine(line);
        ASSERT_TRUE(std::holds_alternative<DatabaseRow>(read)) << std::get<std::string>(read);
        EXPECT_EQ(std::get<DatabaseRow>(read), row);
    }
}

TEST(DatabaseRow, ASpoolLineThatIsNotARecordIsRefused) {
    std::string good = SpoolLine(RowOf(Record("/dev/hidraw1"), "s", "1b4e28ba-2fa1-41d2-883f-0016d3cca427"));
    good.pop_back();
    const auto replaced = [&good](std::string_view from, std::string_view to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    const std::string cases[] = {
        "",
        "not json",
        good.substr(0, good.size() - 1),
        replaced("\"station\":\"s\"", "\"station\":null"),
        replaced("\"station\":\"s\"", "\"station\":7"),
        replaced("\"station\":\"s\"", "\"station\":\"a\\u0000b\""),
        replaced("1b4e28ba-2fa1-41d2-883f-0016d3cca427", "1b4e28ba-2fa1-41d2-883f-0016d3cca42"),
        replaced("1b4e28ba-2fa1-41d2-883f-0016d3cca427", "'); DROP TABLE x; --"),
        replaced("2026-12-16T04:41:07Z", "2026-13-16T04:41:07Z"),
        replaced("\"paired\"", "\"splendid\""),
        replaced("\"0.801\"", "\"0.8012\""),
        replaced(",\"detail\":null", ""),
        replaced(",\"detail\":null", ",\"detail\":null,\"more\":null"),
    };
    for (const std::string& line : cases) {
        EXPECT_TRUE(std::holds_alternative<std::string>(RowOfSpoolLine(line))) << line;
    }
}

TEST(DatabaseRow, RecordIdsAreVersion4Uuids) {
    RecordIdBytes ones;
    ones.fill(0xFF);
    EXPECT_EQ(RecordIdText(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(RecordIdText(RecordIdBytes{}), "00000000-0000-4000-8000-000000000000");
}

// ---- The schema: made when missing, refused when newer or foreign, never changed ----

TEST(DatabaseSchema, IsMadeWhenMissingAndRefusedWhenNewerOrForeign) {
    const struct {
        FoundSchema found;
        SchemaVerdict verdict;
    } cases[] = {
        {{false, false, std::nullopt}, SchemaVerdict::Create},
        {{true, true, "1"}, SchemaVerdict::Use},
        {{true, true, "2"}, SchemaVerdict::Newer},
        {{true, true, "99"}, SchemaVerdict::Newer},
        {{true, true, "0"}, SchemaVerdict::Foreign},
        {{true, true, "-1"}, SchemaVerdict::Foreign},
        {{true, true, "1x"}, SchemaVerdict::Foreign},
        {{true, true, std::nullopt}, SchemaVerdict::Foreign},  // no row, or two
        {{true, false, "1"}, SchemaVerdict::Foreign},
        {{false, true, std::nullopt}, SchemaVerdict::Foreign},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSchema(c.found), c.verdict) << c.found.version.value_or("none");
    }
    const std::string newer = SchemaRefusal(SchemaVerdict::Newer, {true, true, "7"}, "dbname=line");
    EXPECT_NE(newer.find("schema version 7, newer than this lunaferctl's 1"), std::string::npos) << newer;
    EXPECT_NE(newer.find("never changes them"), std::string::npos) << newer;
}

TEST(DatabaseSchema, TheInsertTakesEveryValueAsAParameter) {
    const std::string insert = InsertStatement();
    EXPECT_NE(insert.find("VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)"), std::string::npos)
        << insert;
    EXPECT_TRUE(insert.ends_with("ON CONFLICT (record_id) DO NOTHING")) << insert;
}

// ---- --log: a file or a database; a password in the address is refused ----

TEST(LogTarget, TellsFilesFromDatabasesAndRefusesAPasswordInTheAddress) {
    const struct {
        std::string log;
        std::optional<LogTarget::Kind> kind;  // none: refused
        std::string conninfo;
    } cases[] = {
        {"pairings.csv", LogTarget::Kind::File, ""},
        {"./postgresql:odd", LogTarget::Kind::File, ""},
        {"postgresql:", LogTarget::Kind::Database, ""},
        {"postgres:", LogTarget::Kind::Database, ""},
        {"postgresql://station@db.example/line?sslmode=verify-full&sslrootcert=/etc/ca.pem", LogTarget::Kind::Database,
         "postgresql://station@db.example/line?sslmode=verify-full&sslrootcert=/etc/ca.pem"},
        {"postgres://[::1]:5432/line", LogTarget::Kind::Database, "postgres://[::1]:5432/line"},
        {"postgresql://h/line?application_name=a:b@c", LogTarget::Kind::Database,
         "postgresql://h/line?application_name=a:b@c"},
        {"postgresql:line", std::nullopt, ""},
        {"postgresql://station:s3cret@db/line", std::nullopt, ""},
        {"postgresql://station:@db/line", std::nullopt, ""},
        {"postgresql://db/line?password=s3cret", std::nullopt, ""},
        {"postgresql://db/line?sslmode=require&PassWord=s3cret", std::nullopt, ""},
        {"postgresql://db/line?pass%77ord=s3cret", std::nullopt, ""},
        {"postgresql://db/line?sslpassword=s3cret", std::nullopt, ""},
        {"postgresql://us?er@db/line?password=s3cret", std::nullopt, ""},
        {"postgres://a:s3cret@[::1]/line", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto read = ReadLogTarget(c.log);
        if (!c.kind) {
            ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.log;
            EXPECT_EQ(std::get<std::string>(read).find("s3cret"), std::string::npos) << std::get<std::string>(read);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<LogTarget>(read)) << c.log << ": " << std::get<std::string>(read);
        EXPECT_EQ(std::get<LogTarget>(read).kind, *c.kind) << c.log;
        if (*c.kind == LogTarget::Kind::Database) {
            EXPECT_EQ(std::get<LogTarget>(read).conninfo, c.conninfo) << c.log;
        }
    }
    EXPECT_NE(std::get<std::string>(ReadLogTarget("postgresql://u:s3cret@db/x")).find("~/.pgpass"), std::string::npos);
}

// ---- The spool's place: one per station name and database ----

TEST(SpoolPlace, EachStationAndDatabaseHasItsOwnSafeName) {
    const std::string a = SpoolFileName("line-1", "host=db\nport=5432\n");
    EXPECT_NE(a, SpoolFileName("line-2", "host=db\nport=5432\n"));
    EXPECT_NE(a, SpoolFileName("line-1", "host=db\nport=5433\n"));
    EXPECT_EQ(a, SpoolFileName("line-1", "host=db\nport=5432\n"));
    for (const std::string_view station : {"../../etc/x", ".hidden", "a/b", "\xc3\xa9tage 2"}) {
        const std::string name = SpoolFileName(station, "host=db\n");
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name.front(), '.') << name;
        EXPECT_TRUE(name.ends_with(".spool")) << name;
    }
    const auto folder = [](std::optional<std::string> state, std::optional<std::string> home) {
        return SpoolFolder([&](const char* name) { return std::string(name) == "HOME" ? home : state; });
    };
    EXPECT_EQ(std::get<Folder>(folder("/var/state", "/home/u")).path, "/var/state/lunafer/spool");
    EXPECT_EQ(std::get<Folder>(folder("relative", "/home/u")).path, "/home/u/.local/state/lunafer/spool");
    EXPECT_TRUE(std::holds_alternative<std::string>(folder(std::nullopt, std::nullopt)));
    EXPECT_TRUE(std::holds_alternative<std::string>(folder("", "")));
}

// ---- The writer: the station never waits, the spool keeps each record until it committed ----

struct SinkRun {
    FakeDatabase database;
    MemorySpool spool;
    std::uint8_t nextId = 0;
    DatabaseSink sink{database, spool,
                      DatabaseSink::Setup{"line-1", "dbname=line", "/state/line-1.spool",
                                          [this] {
                                              RecordIdBytes bytes{};
                                              bytes[15] = ++nextId;
                                              return bytes;
                                          },
                                          RetryPolicy{1, 5, 2000}}};

    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const DatabaseRow& row : database.Rows()) {
            paths.push_back(*row["path"]);
        }
        return paths;
    }
    std::string Notices() {
        std::string all;
        for (const std::string& notice : sink.TakeNotices()) {
            all += notice + "\n";
        }
        return all;
    }
};

TEST(DatabaseSink, SendsEachRecordInOrderAndEmptiesTheSpool) {
    SinkRun run;
    ASSERT_FALSE(run.sink.Begin());
    for (const char* path : {"/dev/a", "/dev/b", "/dev/c"}) {
        ASSERT_FALSE(run.sink.Put(Record(path)));
    }
    ASSERT_TRUE(AwaitWithin(BOUND, [&] { return run.sink.Waiting() == 0; }));
    EXPECT_EQ(run.Paths(), (std::vector<std::string>{"/dev/a", "/dev/b", "/dev/c"}));
    EXPECT_EQ(run.spool.Text(), "");
    EXPECT_EQ(run.database.Rows()[0]["station"], "line-1");
    run.sink.Finish();
    EXPECT_EQ(run.Notices(), "");
}

TEST(DatabaseSink, RecordsWaitWhileTheDatabaseIsAwayAndGoWhenItAnswers) {
    SinkRun run;
    run.database.SetAway(true);
    ASSERT_FALSE(run.sink.Begin());
    for (const char* path : {"/dev/a", "/dev/b", "/dev/c"}) {
        ASSERT_FALSE(run.sink.Put(Record(path)));  // never waits on the database
    }
    // It keeps trying; each record waits in the spool, and the failure is told once.
    ASSERT_TRUE(AwaitWithin(BOUND, [&] {
        const std::lock_guard lock(run.database.mutex);
        return run.database.connects >= 4;
    }));
    EXPECT_EQ(run.sink.Waiting(), 3u);
    EXPECT_EQ(fixture::SplitLines(run.spool.Text()).size(), 3u);
    const std::string away = run.Notices();
    EXPECT_NE(away.find("The database dbname=line does not take the records: could not connect to server: "
                        "Connection refused."),
              std::string::npos)
        << away;
    EXPECT_NE(away.find("wait in the spool /state/line-1.spool"), std::string::npos) << away;
    EXPECT_EQ(away.find("does not take", away.find("does not take") + 1), std::string::npos) << away;

    run.database.SetAway(false);
    ASSERT_TRUE(AwaitWithin(BOUND, [&] { return run.sink.Waiting() == 0; }));
    EXPECT_EQ(run.Paths(), (std::vector<std::string>{"/dev/a", "/dev/b", "/dev/c"}));
    EXPECT_EQ(run.spool.Text(), "");
    EXPECT_NE(run.Notices().find("The database dbname=line takes records again"), std::string::npos);
}

TEST(DatabaseSink, ACommitWhoseAcknowledgementWasLostIsSentAgainAndKeptOnce) {
    SinkRun run;
    run.database.loseAcknowledgements = 1;
    ASSERT_FALSE(run.sink.Begin());
    ASSERT_FALSE(run.sink.Put(Record("/dev/a")));
    ASSERT_FALSE(run.sink.Put(Record("/dev/b")));
    ASSERT_TRUE(AwaitWithin(BOUND, [&] { return run.sink.Waiting() == 0; }));
    EXPECT_EQ(run.Paths(), (std::vector<std::string>{"/dev/a", "/dev/b"}));
    const std::lock_guard lock(run.database.mutex);
    EXPECT_EQ(run.database.inserts, 3);  // /dev/a twice: its record id keeps it once
}

TEST(DatabaseSink, WhatAnEarlierRunLeftInTheSpoolGoesFirst) {
    SinkRun run;
    for (const char* path : {"/dev/old1", "/dev/old2"}) {
        run.spool.text += SpoolLine(
            RowOf(Record(path), "line-1",
                  RecordIdText({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, static_cast<std::uint8_t>(path[8])})));
    }
    ASSERT_FALSE(run.sink.Begin());
    EXPECT_NE(run.Notices().find("2 records of an earlier run wait in the spool /state/line-1.spool"),
              std::string::npos);
    ASSERT_FALSE(run.sink.Put(Record("/dev/new")));
    ASSERT_TRUE(AwaitWithin(BOUND, [&] { return run.sink.Waiting() == 0; }));
    EXPECT_EQ(run.Paths(), (std::vector<std::string>{"/dev/old1", "/dev/old2", "/dev/new"}));
}

TEST(DatabaseSink, ASpoolLineThatIsNotARecordStopsItBeforeAnythingIsSent) {
    SinkRun run;
    run.spool.text = SpoolLine(RowOf(Record("/dev/a"), "line-1", RecordIdText({}))) + "{\"half\": \n";
    const std::optional<std::string> error = run.sink.Begin();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("line 2 cannot be sent"), std::string::npos) << *error;
    EXPECT_TRUE(run.database.Rows().empty());
}

TEST(DatabaseSink, TheEndWaitsABoundedTimeForADatabaseThatHangs) {
    SinkRun run;
    run.database.hang = true;
    ASSERT_FALSE(run.sink.Begin());
    ASSERT_FALSE(run.sink.Put(Record("/dev/a")));
    ASSERT_TRUE(AwaitWithin(BOUND, [&] {
        const std::lock_guard lock(run.database.mutex);
        return run.database.inserts == 1;
    }));
    run.sink.Finish();  // the insert in flight is interrupted after the bound; the record stays
    EXPECT_TRUE(run.database.interrupted);
    EXPECT_EQ(run.sink.Waiting(), 1u);
    EXPECT_EQ(fixture::SplitLines(run.spool.Text()).size(), 1u);
}

TEST(DatabaseSink, ARecordTheSpoolCannotTakeIsAFailure) {
    SinkRun run;
    ASSERT_FALSE(run.sink.Begin());
    run.spool.full = true;
    EXPECT_EQ(run.sink.Put(Record("/dev/a")), "No space left on device");
    EXPECT_EQ(run.sink.Waiting(), 0u);
    EXPECT_EQ(run.sink.Name(), "the spool /state/line-1.spool of the database dbname=line");
    // What the station keeps on standard error for it is a spool line, to be appended later.
    std::string kept = run.sink.KeptLine(Record("/dev/a"));
    ASSERT_TRUE(kept.ends_with('\n'));
    kept.pop_back();
    const auto row = RowOfSpoolLine(kept);
    ASSERT_TRUE(std::holds_alternative<DatabaseRow>(row));
    EXPECT_EQ(std::get<DatabaseRow>(row)["path"], "/dev/a");
}

// ---- The station with a database: what waits is counted, said and ends with exit code 8 ----

TEST(StationWithDatabase, SaysWhereRecordsWaitAndEndsWith8) {
    for (const bool away : {true, false}) {
        SCOPED_TRACE(away ? "away" : "there");
        sim::VirtualHidSystem hid;
        sim::FirmwareConfig firmware;
        firmware.pollsPerStage = 2;
        sim::PopulateScenario(hid, {firmware, true});
        SinkRun run;
        run.database.SetAway(away);
        fixture::FakeClock clock;
        fixture::FakeConsole console;
        fixture::QueuedEvents events(clock);
        InlineRunner runner(clock);
        clock.onSleep = [&](int) { clock.interrupted = run.spool.Text().size() > 0 || clock.now > 60000; };
        StationSetup setup{hid, clock, console, events, runner, &run.sink, [] { return std::int64_t{0}; }};
        const Options options = std::get<Options>(ParseArguments(
            std::vector<std::string_view>{"station", "--json", "--log", "postgresql:", "--station-name", "line-1"}));
        const int code = RunStation(options, setup);
        const std::string summary = fixture::SplitLines(console.out).back();
        if (away) {
            EXPECT_EQ(code, 8);
            EXPECT_NE(console.err.find("lunaferctl: 1 record waits for the database in the spool "
                                       "/state/line-1.spool: they are sent"),
                      std::string::npos)
                << console.err;
            EXPECT_NE(summary.find("\"waiting\":1"), std::string::npos) << summary;
        } else {
            EXPECT_EQ(code, 0) << console.err;
            EXPECT_NE(summary.find("\"waiting\":0"), std::string::npos) << summary;
            EXPECT_EQ(run.Paths().size(), 1u);
        }
    }
    StationCounts counts;
    counts.Add(StationResult::Paired);
    EXPECT_EQ(BoardLines({}, counts, 2).back(),
              "paired 1, failed 0, timed out 0, pulled out 0, errors 0; 2 records wait for the database");
    EXPECT_EQ(BoardLines({}, counts, 0).back(), "paired 1, failed 0, timed out 0, pulled out 0, errors 0");
    EXPECT_NE(SummaryText(counts, 1000, Waiting{1, "/s"}).find("; 1 record waits for the database."),
              std::string::npos);
}

}  // namespace
}  // namespace lunafer::cli
