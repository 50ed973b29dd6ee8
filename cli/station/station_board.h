#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/json_object.h"
#include "cli/station/dongle_session.h"

namespace lunafer::cli {

struct StationCounts {
    int paired = 0;
    int failed = 0;
    int timedOut = 0;
    int pulledOut = 0;
    int errors = 0;
    int interrupted = 0;
    int notLogged = 0;  // of the outcomes above, those that a failed log does not hold

    void Add(StationResult result);
    int Total() const { return paired + failed + timedOut + pulledOut + errors + interrupted; }
    friend bool operator==(const StationCounts&, const StationCounts&) = default;
};

// One dongle in the live table.
struct BoardRow {
    std::string path;
    std::string state;  // "identifying", "pairing: <the dongle's state>", or the outcome
    std::int64_t elapsedMs = 0;
};

// Records that wait for the database in the station's spool.
struct Waiting {
    std::size_t records = 0;
    std::string spoolPath;
};

// The live table on a terminal: a row per dongle and the running count (with the records that wait
// for the database, when some do), each a line without its newline.
std::vector<std::string> BoardLines(const std::vector<BoardRow>& rows, const StationCounts& counts,
                                    std::size_t waiting = 0);

// "paired 3, failed 1, timed out 0, pulled out 1, errors 0"
std::string CountsText(const StationCounts& counts);
// The summary on exit, with the rates per hour over `runMs`; with a database, how many records
// wait for it.
std::string SummaryText(const StationCounts& counts, std::int64_t runMs, const std::optional<Waiting>& waiting = {});
JsonObject SummaryJson(const StationCounts& counts, std::int64_t runMs, const std::optional<Waiting>& waiting = {});
// What the station says on exit when records still wait: where they are, and when they are sent.
std::string WaitingNotice(const Waiting& waiting);

}  // namespace lunafer::cli
