#include "cli/station/station_board.h"

#include <algorithm>
#include <cstdio>

#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

// A text that already fills the width comes back unchanged, so callers shorten it first.
std::string Padded(std::string text, std::size_t width) {
    text.append(width > text.size() ? width - text.size() : 0, ' ');
    return text;
}

std::string Tenths(std::int64_t ms) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(ms) / 1000.0);
    return buffer;
}

// A row fits in 80 columns, so the table can be redrawn in place: the path loses what every dongle
// shares (Windows' "\\?\hid#" and "#{class}"), and a long one keeps its distinguishing end.
constexpr std::size_t PATH_COLUMNS = 38;
// The path takes 38 + 2 columns and the state 32, which leaves 8 of 80 for the time: "1234.5 s"
// just fits.
constexpr std::size_t STATE_COLUMNS = 32;

std::string ShortPath(std::string_view path) {
    if (path.starts_with("\\\\?\\hid#") || path.starts_with("\\\\?\\HID#")) {
        // The prefix is 8 characters long once the doubled backslashes of the literal are read as
        // single ones.
        path.remove_prefix(8);
    }
    // The last "#{" is taken, and only if the path ends in "}", so other paths keep their full
    // text.
    if (const std::size_t brace = path.rfind("#{"); brace != std::string_view::npos && path.ends_with("}")) {
        path = path.substr(0, brace);
    }
    // Escaped before it is measured, because escaping can change the length.
    std::string text = TerminalText(path);
    if (text.size() > PATH_COLUMNS) {
        // Three dots and the last 35 characters make exactly 38.
        text = "..." + text.substr(text.size() - (PATH_COLUMNS - 3));
    }
    return text;
}

// 3 dongles in 1,800,000 ms give 6.0 per hour. A run of no length gives 0 instead of a division by
// zero.
double PerHour(int count, std::int64_t runMs) {
    return runMs > 0 ? static_cast<double>(count) * 3'600'000.0 / static_cast<double>(runMs) : 0.0;
}

// "1 record waits", "2 records wait".
std::string RecordsWait(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record waits" : " records wait");
}

}  // namespace

// A new result needs a case here and a place in Total, or the rates leave it out.
void StationCounts::Add(StationResult result) {
    switch (result) {
        case StationResult::Paired:
            ++paired;
            break;
        case StationResult::Failed:
            ++failed;
            break;
        case StationResult::TimedOut:
            ++timedOut;
            break;
        case StationResult::PulledOut:
            ++pulledOut;
            break;
        case StationResult::Error:
            ++errors;
            break;
        case StationResult::Interrupted:
            ++interrupted;
            break;
    }
}

std::vector<std::string> BoardLines(const std::vector<BoardRow>& rows, const StationCounts& counts,
                                    std::size_t waiting) {
    std::vector<std::string> lines;
    lines.push_back(Padded("DONGLE", PATH_COLUMNS + 2) + Padded("STATE", STATE_COLUMNS) + "TIME");
    for (const BoardRow& row : rows) {
        lines.push_back(Padded(ShortPath(row.path), PATH_COLUMNS + 2) +
                        Padded(row.state.substr(0, STATE_COLUMNS - 1), STATE_COLUMNS) + Tenths(row.elapsedMs) + " s");
    }
    std::string total = CountsText(counts);
    if (waiting > 0) {
        total += "; " + RecordsWait(waiting) + " for the database";
    }
    lines.push_back(total);
    return lines;
}

// Leaves out the interrupted sessions; SummaryText adds them when there are some.
std::string CountsText(const StationCounts& counts) {
    return "paired " + std::to_string(counts.paired) + ", failed " + std::to_string(counts.failed) + ", timed out " +
           std::to_string(counts.timedOut) + ", pulled out " + std::to_string(counts.pulledOut) + ", errors " +
           std::to_string(counts.errors);
}

std::string SummaryText(const StationCounts& counts, std::int64_t runMs, const std::optional<Waiting>& waiting) {
    char rates[96];
    std::snprintf(rates, sizeof rates, "%.1f paired per hour, %.1f dongles per hour", PerHour(counts.paired, runMs),
                  PerHour(counts.Total(), runMs));
    std::string text = "Station: " + CountsText(counts);
    if (counts.interrupted > 0) {
        text += ", interrupted " + std::to_string(counts.interrupted);
    }
    text += " in " + Tenths(runMs) + " s; " + rates;
    if (waiting && waiting->records > 0) {
        text += "; " + RecordsWait(waiting->records) + " for the database";
    }
    text += ".";
    if (counts.notLogged > 0) {
        text += counts.notLogged == 1 ? " 1 outcome is" : " " + std::to_string(counts.notLogged) + " outcomes are";
        text += " not in the log: their records went to standard error.";
    }
    return text + "\n";
}

JsonObject SummaryJson(const StationCounts& counts, std::int64_t runMs, const std::optional<Waiting>& waiting) {
    JsonObject json;
    json.Text("summary", "station")
        .Number("paired", counts.paired)
        .Number("failed", counts.failed)
        .Number("timed_out", counts.timedOut)
        .Number("pulled_out", counts.pulledOut)
        .Number("errors", counts.errors)
        .Number("interrupted", counts.interrupted)
        .Number("not_logged", counts.notLogged)
        .Thousandths("seconds", runMs)
        .Thousandths("paired_per_hour", static_cast<std::int64_t>(PerHour(counts.paired, runMs) * 1000.0));
    if (waiting) {
        json.Number("waiting", static_cast<std::int64_t>(waiting->records));
    }
    return json;
}

std::string WaitingNotice(const Waiting& waiting) {
    return RecordsWait(waiting.records) + " for the database in the spool " + waiting.spoolPath +
           ": they are sent, in order, when a station of the same --station-name and --log starts again and the "
           "database answers.";
}

}  // namespace lunafer::cli
