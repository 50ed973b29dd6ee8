// lunaferctl report: its arithmetic (per station and hour, yield, median), its output, and the
// log files' readers, which give the same report for the same records in CSV and JSON lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "cli/escaped_text.h"
#include "cli/json_object.h"
#include "cli/json_reader.h"
#include "cli/report/log_file_source.h"
#include "cli/report/station_report.h"
#include "cli/station/station_record.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

constexpr std::int64_t T0 = 1797393600;  // 2026-12-16T04:00:00Z

ReportRecord At(std::string station, std::int64_t timeS, StationResult result, std::int64_t ms = 800) {
    return ReportRecord{std::move(station), timeS, result, ms};
}

std::vector<ReportRow> Rows(const std::vector<ReportRecord>& records, ReportPeriod period = {}) {
    ReportBuilder builder(std::move(period));
    for (const ReportRecord& record : records) {
        builder.Add(record);
    }
    return builder.Rows();
}

TEST(Report, CountsEachStationPerHourWithItsYieldAndMedian) {
    using R = StationResult;
    const std::vector<ReportRecord> records = {
        At("line-2", T0 + 10, R::Paired, 900),
        At("line-1", T0 + 3599, R::Paired, 700),
        At("line-1", T0 + 5, R::Paired, 801),
        At("line-1", T0 + 20, R::Failed),
        At("line-1", T0 + 30, R::TimedOut, 60000),
        At("line-1", T0 + 40, R::Interrupted),  // not in the yield: the station stopped, not the dongle
        At("line-1", T0 + 3600, R::PulledOut),  // the next hour
        At("line-1", T0 + 3601, R::Error),
    };
    const std::vector<ReportRow> rows = Rows(records);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].station, "line-1");
    EXPECT_EQ(rows[0].fromS, T0);
    EXPECT_EQ(rows[0].untilS, T0 + 3600);
    EXPECT_EQ(rows[0].counts.paired, 2);
    EXPECT_EQ(rows[0].counts.failed, 1);
    EXPECT_EQ(rows[0].counts.timedOut, 1);
    EXPECT_EQ(rows[0].counts.interrupted, 1);
    EXPECT_EQ(rows[0].yieldPerMille, 500);  // 2 of 4
    EXPECT_EQ(rows[0].medianMs, 751);       // (700 + 801) / 2, up at the half
    EXPECT_EQ(rows[1].fromS, T0 + 3600);
    EXPECT_EQ(rows[1].yieldPerMille, 0);
    EXPECT_EQ(rows[1].medianMs, std::nullopt);  // none paired
    EXPECT_EQ(rows[2].station, "line-2");
    EXPECT_EQ(rows[2].medianMs, 900);

    // The same records in another order give the same rows.
    std::vector<ReportRecord> shuffled = records;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    EXPECT_EQ(Rows(shuffled), rows);

    // --since and --until: one row per station over the period, only its records.
    const std::vector<ReportRow> period = Rows(records, {T0 + 10, T0 + 3601, std::nullopt});
    ASSERT_EQ(period.size(), 2u);
    EXPECT_EQ(period[0].counts.Total(), 5);  // line-1's from T0 + 20 to T0 + 3600
    EXPECT_EQ(period[0].fromS, T0 + 10);
    EXPECT_EQ(period[0].untilS, T0 + 3601);
    EXPECT_EQ(period[0].yieldPerMille, 250);  // 1 of 4: the interrupted one aside
    EXPECT_EQ(Rows(records, {std::nullopt, std::nullopt, "line-2"}).size(), 1u);
}

TEST(Report, YieldIsRoundedToTheNearestThousandthAndTheMedianIsTheMiddle) {
    using R = StationResult;
    const struct {
        std::vector<std::pair<R, std::int64_t>> outcomes;
        std::optional<std::int64_t> yield;
        std::optional<std::int64_t> median;
    } cases[] = {
        {{{R::Paired, 5}}, 1000, 5},
        {{{R::Paired, 1}, {R::Failed, 0}, {R::Failed, 0}}, 333, 1},
        {{{R::Paired, 1}, {R::Paired, 9}, {R::Failed, 0}}, 667, 5},
        {{{R::Paired, 3}, {R::Paired, 1}, {R::Paired, 2}}, 1000, 2},
        {{{R::Paired, 1}, {R::Paired, 2}}, 1000, 2},
        {{{R::Interrupted, 0}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<ReportRecord> records;
        for (const auto& [result, ms] : c.outcomes) {
            records.push_back(At("s", T0, result, ms));
        }
        const std::vector<ReportRow> rows = Rows(records);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].yieldPerMille, c.yield);
        EXPECT_EQ(rows[0].medianMs, c.median);
    }
}

TEST(Report, ShowsATableOrJsonLines) {
    const std::vector<ReportRow> rows =
        Rows({At("line-1", T0, StationResult::Paired, 801), At("\xc3\xa9tage\x1b[2J", T0, StationResult::Failed)});
    EXPECT_EQ(ReportText(rows),
              "STATION       FROM (UTC)            UNTIL (UTC)           PAIRED  FAILED  TIMED OUT  PULLED OUT  "
              "ERRORS  INTERRUPTED    YIELD   MEDIAN\n"
              "line-1        2026-12-16T04:00:00Z  2026-12-16T05:00:00Z       1       0          0           0  "
              "     0            0  100.0 %  0.801 s\n"
              "\xc3\xa9tage\\x1B[2J  2026-12-16T04:00:00Z  2026-12-16T05:00:00Z       0       1          0           0"
              "       0            0    0.0 %        -\n");
    EXPECT_EQ(ReportJsonLines({rows[0]}),
              "{\"station\":\"line-1\",\"from\":\"2026-12-16T04:00:00Z\",\"until\":\"2026-12-16T05:00:00Z\","
              "\"paired\":1,\"failed\":0,\"timed_out\":0,\"pulled_out\":0,\"errors\":0,\"interrupted\":0,"
              "\"yield\":1.000,\"median_seconds\":0.801}\n");
    EXPECT_EQ(ReportText({}), "No records.\n");
    EXPECT_EQ(ReportJsonLines({}), "");
}

// ---- The log files: CSV and JSON lines of the same records give the same report ----

StationRecord Outcome(std::int64_t unixMs, StationResult result, std::int64_t ms, std::string info1) {
    StationRecord record;
    record.time = IsoUtcTime(unixMs);
    record.path = "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02";
    record.outcome.result = result;
    record.outcome.info = DongleInfo{std::move(info1), std::string("SN \"1\",\n2"), {}};
    record.outcome.elapsedMs = ms;
    return record;
}

struct Read {
    std::vector<ReportRow> rows;
    std::optional<std::string> error;
    std::optional<std::string> notice;
};

Read ReadLog(const std::string& text, ReportPeriod period = {}) {
    std::istringstream in(text);
    LogFileSource source(in, "the log x", "line-1");
    ReportBuilder builder(period);
    Read read;
    read.error = source.Read(period, [&](const ReportRecord& record) { builder.Add(record); });
    read.notice = source.Notice();
    read.rows = builder.Rows();
    return read;
}

TEST(ReportLogFile, CsvAndJsonLinesOfTheSameRecordsGiveTheSameReport) {
    std::string csv = CsvHeader();
    std::string json;
    const StationResult results[] = {StationResult::Paired,    StationResult::Failed, StationResult::TimedOut,
                                     StationResult::PulledOut, StationResult::Error,  StationResult::Interrupted};
    for (int i = 0; i < 60; ++i) {
        const StationRecord record =
            Outcome((T0 + i * 180) * 1000, results[i % 6], 500 + i * 37, i % 2 ? "=x,\"y\"" : "Lunafer, \\ 'q'");
        csv += CsvRecord(record);
        json += JsonRecord(record);
    }
    const Read fromCsv = ReadLog(csv);
    const Read fromJson = ReadLog(json);
    ASSERT_FALSE(fromCsv.error || fromJson.error);
    EXPECT_FALSE(fromCsv.notice || fromJson.notice) << fromCsv.notice.value_or("") << fromJson.notice.value_or("");
    ASSERT_EQ(fromCsv.rows.size(), 3u);  // three hours
    EXPECT_EQ(fromCsv.rows, fromJson.rows);
    EXPECT_EQ(fromCsv.rows[0].station, "line-1");
    EXPECT_EQ(fromCsv.rows[0].counts.Total(), 20);
    // Windows' line ends read the same.
    std::string crlf;
    for (const std::string& line : {CsvHeader(), CsvRecord(Outcome(T0 * 1000, StationResult::Paired, 801, "x"))}) {
        crlf += line.substr(0, line.size() - 1) + "\r\n";
    }
    EXPECT_EQ(ReadLog(crlf).rows.size(), 1u);
}

TEST(ReportLogFile, LinesThatAreNotRecordsAreCountedAndAFileThatIsNoLogIsRefused) {
    const std::string good = CsvRecord(Outcome(T0 * 1000, StationResult::Paired, 801, "x"));
    const Read read = ReadLog(CsvHeader() + good + "\n" + "garbage\n" + good.substr(0, 30) + "\n" +
                              std::string(MAX_LOG_LINE + 5, 'x') + "\n" + good);
    EXPECT_FALSE(read.error);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].counts.paired, 2);
    EXPECT_EQ(read.notice,
              "3 lines of the log x are not station records and are not in the report; the first is "
              "line 4.");

    const std::string wrongs[] = {"name,age\nbob,3\n", "\xef\xbb\xbfgarbage\n"};
    for (const std::string& wrong : wrongs) {
        const Read refused = ReadLog(wrong);
        ASSERT_TRUE(refused.error) << wrong;
        EXPECT_NE(refused.error->find("is not a station's log"), std::string::npos) << *refused.error;
    }
    EXPECT_FALSE(ReadLog("").error);  // an empty log is one without records
}

TEST(ReportLogFile, ReadsTheRecordsSecondsAsTheyAreWritten) {
    const struct {
        std::string_view text;
        std::optional<std::int64_t> ms;
    } cases[] = {{"0.801", 801},
                 {"12.345", 12345},
                 {"5", 5000},
                 {"5.0", 5000},
                 {"5.25", 5250},
                 {"0.000", 0},
                 {"5.", std::nullopt},
                 {".5", std::nullopt},
                 {"5.0001", std::nullopt},
                 {"-1.000", std::nullopt},
                 {"1e3", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(MillisecondsOf(c.text), c.ms) << c.text;
    }
}

TEST(ReportLogFile, ReadsTheRecordsTimesAsTheyAreWritten) {
    const struct {
        std::string_view text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"2026-12-16T04:41:07Z", 1797396067}, {"2026-12-16T04:41:07", 1797396067},
        {"2026-12-16 04:41", 1797396060},     {"2026-12-16", 1797379200},
        {"1970-01-01T00:00:00Z", 0},          {"2028-02-29", 1835395200},
        {"2027-02-29", std::nullopt},         {"2026-12-16T24:00", std::nullopt},
        {"2026-12-16T04:60", std::nullopt},   {"2026-12-16T04:41:07+01:00", std::nullopt},
        {"16/12/2026", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIsoUtcTime(c.text), c.seconds) << c.text;
        if (c.seconds && c.text.size() == 20) {
            EXPECT_EQ(IsoUtcTime(*c.seconds * 1000), c.text);
        }
    }
}

// ---- The JSON reader: what JsonObject writes reads back the same ----

TEST(JsonReader, ReadsBackWhatTheWriterWroteAndRefusesTheRest) {
    const std::string texts[] = {"",
                                 "plain",
                                 "quote \" backslash \\ slash /",
                                 "\n\r\t\x01\x1f\x7f",
                                 "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x94\x91",
                                 "\xff\xfe (Latin-1)"};
    for (const std::string& text : texts) {
        JsonObject json;
        json.Text("t", text).Null("n").Number("i", -12).Thousandths("s", 801).Bool("b", true);
        const std::optional<JsonMembers> read = ReadFlatJsonObject(json.str());
        ASSERT_TRUE(read) << json.str();
        ASSERT_EQ(read->size(), 5u);
        // The writer reads a text that is not UTF-8 as Latin-1; the reader gives that UTF-8 back.
        if (!text.starts_with('\xff')) {
            EXPECT_EQ(FindMember(*read, "t")->text, text);
        }
        EXPECT_EQ(JsonString(FindMember(*read, "t")->text), JsonString(text));
        EXPECT_EQ(FindMember(*read, "n")->kind, JsonValue::Kind::Null);
        EXPECT_EQ(FindMember(*read, "i")->text, "-12");
        EXPECT_EQ(FindMember(*read, "s")->text, "0.801");
        EXPECT_EQ(FindMember(*read, "b")->kind, JsonValue::Kind::Bool);
    }
    EXPECT_TRUE(ReadFlatJsonObject(" { \"a\" : \"\\ud83d\\udd11\" } "));
    const std::string_view refused[] = {"",
                                        "{",
                                        "{}x",
                                        "[1]",
                                        "{\"a\":{}}",
                                        "{\"a\":[]}",
                                        "{\"a\":\"\\ud83d\"}",
                                        "{\"a\":\"\\udd11\"}",
                                        "{\"a\":\"\x01\"}",
                                        "{\"a\":\"\xff\"}",
                                        "{\"a\":01}",
                                        "{\"a\":1.}",
                                        "{\"a\":\"\\x41\"}",
                                        "{a:1}",
                                        "{\"a\":1,}",
                                        "{\"a\" 1}",
                                        "{\"a\":tru}"};
    for (const std::string_view text : refused) {
        EXPECT_FALSE(ReadFlatJsonObject(text)) << text;
    }
}

}  // namespace
}  // namespace lunafer::cli
