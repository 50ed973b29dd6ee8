// The PostgreSQL adapter on the real server that tests/support/with_postgres.py starts: rows of
// hostile texts come back byte for byte, an insert sent twice is stored once, stations that make
// the tables at the same moment all get them, a foreign table is left alone, and a wait cut short
// from another thread ends at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "cli/postgresql/postgresql_connection.h"
#include "cli/postgresql/postgresql_database.h"
#include "tests/support/await_within.h"

namespace lunafer::cli::postgresql {
namespace {

using lunafer::testing::AwaitWithin;

const Libpq& Pq() {
    return LoadedLibpq();  // loaded by the first Open
}

class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("PGHOST"), nullptr) << "run through tests/support/with_postgres.py";
        ASSERT_FALSE(admin_.Open(""));
        Drop();
    }
    void TearDown() override { Drop(); }
    void Drop() {
        ASSERT_TRUE(std::holds_alternative<Result>(
            admin_.Run("DROP TABLE IF EXISTS lunafer_station_record, lunafer_station_schema")));
    }
    // The row of `id` as the database holds it, each value as text.
    std::vector<std::optional<std::string>> Stored(const std::string& id) {
        auto run = admin_.Run(
            "SELECT record_id::text, station, to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
            "path, info1, info2, outcome, dongle_par1, dongle_par2, keyboard_par1, keyboard_par2, seconds::text, "
            "detail FROM lunafer_station_record WHERE record_id = $1",
            {id});
        std::vector<std::optional<std::string>> values;
        if (const Result* result = std::get_if<Result>(&run); result && Pq().PQntuples(result->get()) == 1) {
            for (int i = 0; i < Pq().PQnfields(result->get()); ++i) {
                values.push_back(Pq().PQgetisnull(result->get(), 0, i)
                                     ? std::nullopt
                                     : std::optional<std::string>(Pq().PQgetvalue(result->get(), 0, i)));
            }
        }
        return values;
    }
    std::string Count() {
        auto run = admin_.Run("SELECT count(*) FROM lunafer_station_record");
        return std::holds_alternative<Result>(run) ? Pq().PQgetvalue(std::get<Result>(run).get(), 0, 0) : "?";
    }

    Connection admin_;
};

DatabaseRow Row(std::string id, std::string text) {
    DatabaseRow row;
    row.values = {id,       text, "2026-12-16T04:41:07Z", text, text, text, "error", std::nullopt, text, text, text,
                  "12.345", text};
    return row;
}

TEST_F(PostgresTest, HostileTextsComeBackByteForByteAndARowSentTwiceIsStoredOnce) {
    PostgresDatabase database("", "the test's database");
    ASSERT_EQ(database.Connect(), std::nullopt);
    const std::string texts[] = {
        "'); DROP TABLE lunafer_station_record; --",
        "\"quoted\" 'single' \\back\\slash\\ $1 $$ %s \\x00 E'\\n'",
        "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x94\x91 \\xFF\\x1B[2J",
        std::string(10000, 'x') + "'\\",
    };
    int n = 0;
    for (const std::string& text : texts) {
        const std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(++n);
        const DatabaseRow row = Row(id, text);
        ASSERT_EQ(database.Insert(row), std::nullopt) << text.substr(0, 80);
        ASSERT_EQ(database.Insert(row), std::nullopt) << "sent again: the record id keeps it once";
        const std::vector<std::optional<std::string>> stored = Stored(id);
        ASSERT_EQ(stored.size(), row.values.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i], row.values[i]) << ROW_COLUMNS[i];
        }
    }
    EXPECT_EQ(Count(), std::to_string(std::size(texts)));
}

TEST_F(PostgresTest, StationsThatMakeTheTablesAtOnceAllGetThem) {
    std::vector<std::optional<std::string>> results(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            PostgresDatabase database("", "db");
            results[i] = database.Connect();
            if (!results[i]) {
                results[i] = database.Insert(Row("00000000-0000-4000-8000-0000000001" + std::to_string(10 + i), "x"));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::optional<std::string>& result : results) {
        EXPECT_EQ(result, std::nullopt);
    }
    EXPECT_EQ(Count(), "6");
}

TEST_F(PostgresTest, ATableOfThatNameThatIsNotOursIsLeftAlone) {
    ASSERT_TRUE(std::holds_alternative<Result>(admin_.Run("CREATE TABLE lunafer_station_record (anything text)")));
    PostgresDatabase database("", "db");
    const std::optional<std::string> refused = database.Connect();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("not a lunaferctl station's"), std::string::npos) << *refused;
    EXPECT_FALSE(database.Connected());
    auto columns = admin_.Run(
        "SELECT count(*) FROM information_schema.columns WHERE table_name = "
        "'lunafer_station_record'");
    ASSERT_TRUE(std::holds_alternative<Result>(columns));
    EXPECT_STREQ(Pq().PQgetvalue(std::get<Result>(columns).get(), 0, 0), "1");
}

TEST_F(PostgresTest, AWaitCutShortFromAnotherThreadEndsAtOnce) {
    Connection connection;
    ASSERT_EQ(connection.Open(""), std::nullopt);
    const auto start = std::chrono::steady_clock::now();
    std::thread cut([this, &connection] {
        // Once the server runs the query, the client waits for its answer: cut that wait.
        Connection watcher;
        const bool running = !watcher.Open("") && AwaitWithin(std::chrono::seconds(20), [&watcher] {
            auto run = watcher.Run("SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(20)'");
            return std::holds_alternative<Result>(run) &&
                   std::string_view(Pq().PQgetvalue(std::get<Result>(run).get(), 0, 0)) == "1";
        });
        EXPECT_TRUE(running);
        connection.Interrupt();
    });
    auto run = connection.Run("SELECT pg_sleep(20)");
    cut.join();
    ASSERT_TRUE(std::holds_alternative<std::string>(run));
    EXPECT_EQ(std::get<std::string>(run), "interrupted");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(connection.Open(""), "interrupted") << "every later wait ends too";
}

TEST(PostgresTarget, NamesTheDatabaseWithoutItsPasswordAndTellsDatabasesApart) {
    const auto a = DescribeTarget("postgresql://line@db.example:5433/pairings?sslmode=verify-full");
    ASSERT_TRUE(std::holds_alternative<Target>(a));
    EXPECT_EQ(std::get<Target>(a).shown.find("host=db.example port=5433 dbname=pairings user=line"), 0u)
        << std::get<Target>(a).shown;
    const auto b = DescribeTarget("postgresql://line@db.example:5433/other");
    ASSERT_TRUE(std::holds_alternative<Target>(b));
    EXPECT_NE(std::get<Target>(a).identity, std::get<Target>(b).identity);
    // The environment's database for `postgresql:`.
    const auto environment = DescribeTarget("");
    ASSERT_TRUE(std::holds_alternative<Target>(environment));
    EXPECT_NE(std::get<Target>(environment).shown.find(std::string("host=") + std::getenv("PGHOST")),
              std::string::npos);
    const auto bad = DescribeTarget("postgresql://line@[::1/x");
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_NE(std::get<std::string>(bad).find("cannot be read"), std::string::npos);
    // A password that got past --log's check (a service line, say) is still refused here.
    EXPECT_TRUE(std::holds_alternative<std::string>(DescribeTarget("host=db password=s3cret")));
}

}  // namespace
}  // namespace lunafer::cli::postgresql
