#include "cli/station/station.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/station/station_board.h"
#include "cli/station/station_record.h"
#include "diag/log.h"
#include "hid/dongle_exchange.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

// Arrivals that keep coming put the look at the interfaces off by at most this long.
constexpr std::int64_t MAX_SETTLE_DELAY_MS = 2000;

// A session past identifying may have no status yet, and then the row says just "pairing".
std::string StateText(const SessionSnapshot& snapshot) {
    if (snapshot.state == SessionState::Identifying) {
        return "identifying";
    }
    if (snapshot.status) {
        return "pairing: " + std::string(snapshot.status->dongle.state);
    }
    return "pairing";
}

class Station {
public:
    // With --json the live table stays off even on a terminal, so its escape codes never mix with
    // the JSON lines.
    Station(const Options& options, StationSetup& setup)
        : options_(options), setup_(setup), terminal_(!options.json && setup.console.IsTerminal()) {}

    int Run() {
        if (setup_.records != nullptr) {
            if (const std::optional<std::string> error = setup_.records->Begin()) {
                return LogFailure(*error, nullptr);
            }
            TellNotices();
        }
        setup_.console.Err("lunaferctl: station: pairing every dongle that is plugged in, for up to " +
                           std::to_string(options_.pairTimeoutS) + " s each. Ctrl+C ends.\n");
        // What came during a wait is taken in as one look: an arrival when any device came.
        setup_.events.SetListener([this](DeviceChange change) { heard_ = MergedChange(heard_, change); });
        startMs_ = setup_.clock.NowMs();
        scanAtMs_ = startMs_;  // the dongles already plugged in count as arrivals
        int code = ToInt(ExitCode::Ok);
        while (!setup_.clock.Interrupted()) {
            const std::int64_t now = setup_.clock.NowMs();
            if (scanAtMs_ && now >= *scanAtMs_) {
                scanAtMs_.reset();
                settleSinceMs_.reset();
                Scan(now);
            }
            const std::optional<std::int64_t> due = setup_.runner.Pump(now);
            if (!Collect()) {
                code = ToInt(ExitCode::LogFailed);
                break;
            }
            TellNotices();
            Draw(now);
            std::int64_t wait = BOARD_REFRESH_MS;
            if (scanAtMs_) {
                wait = std::min(wait, *scanAtMs_ - now);
            }
            if (due) {
                wait = std::min(wait, *due - now);
            }
            setup_.events.Wait(static_cast<int>(std::max<std::int64_t>(wait, 0)));
            const DeviceChange event = std::exchange(heard_, DeviceChange::None);
            const std::int64_t after = setup_.clock.NowMs();
            if (event == DeviceChange::Arrival) {
                diag::Debug(diag::Category::Station, [] { return std::string("a device came"); });
                // As the window does: let the system finish setting the device up first. Arrivals
                // in quick succession share one look, put off by each up to a bound.
                if (!settleSinceMs_) {
                    settleSinceMs_ = after;
                }
                scanAtMs_ = std::min<std::int64_t>(after + ARRIVAL_SETTLE_MS, *settleSinceMs_ + MAX_SETTLE_DELAY_MS);
            } else if (event == DeviceChange::Removal) {
                diag::Debug(diag::Category::Station, [] { return std::string("a device went"); });
                scanAtMs_ = after;  // forget the dongles that went, before another takes their node
            }
        }
        setup_.events.SetListener({});
        setup_.runner.StopAll();
        // The sessions the stop interrupted have outcomes too, in the log or kept.
        if (!Collect()) {
            code = ToInt(ExitCode::LogFailed);
        }
        Erase();
        std::optional<Waiting> waiting;
        if (setup_.records != nullptr) {
            setup_.records->Finish();
            TellNotices();
            if (const std::optional<std::string> spool = setup_.records->SpoolPath()) {
                waiting = Waiting{setup_.records->Waiting(), *spool};
            }
        }
        const std::int64_t runMs = setup_.clock.NowMs() - startMs_;
        setup_.console.Out(options_.json ? SummaryJson(counts_, runMs, waiting).str() + "\n"
                                         : SummaryText(counts_, runMs, waiting));
        if (waiting && waiting->records > 0) {
            setup_.console.Err("lunaferctl: " + WaitingNotice(*waiting) + "\n");
            code = ToInt(ExitCode::LogFailed);
        }
        return code;
    }

private:
    // What the station remembers of one interface path. While running is set, the row comes from
    // the session's snapshot; after that, from outcome and elapsedMs.
    struct Known {
        std::shared_ptr<DongleSession> running;  // null once its outcome is in
        std::string outcome;                     // shown while it stays plugged in
        std::int64_t elapsedMs = 0;
        std::optional<std::int64_t> againAtMs;  // --repeat: when to pair it again
    };

    // Starts a session for each listed path that is new or whose repeat time has come.
    void Scan(std::int64_t now) {
        const std::optional<std::vector<std::string>> present = ListDongleInterfaces(setup_.hid);
        diag::Debug(diag::Category::Station, [&] {
            return "looking for dongles: " +
                   (present ? std::to_string(present->size()) + " present" : std::string("the listing failed"));
        });
        if (!present) {
            // The message appears once per run of failures, while the listing is tried again after
            // 1000 ms. known_ stays as it was, since a failed listing doesn't show that a dongle
            // went.
            if (!listingFailed_) {
                Erase();
                setup_.console.Err("lunaferctl: " + ListingFailure().message + " The station keeps trying.\n");
            }
            listingFailed_ = true;
            scanAtMs_ = now + 1000;
            return;
        }
        listingFailed_ = false;
        // A finished dongle that went away may be paired again when it (or another) comes back.
        std::erase_if(known_, [&](const auto& entry) {
            // A running entry stays even if its path is no longer listed: its session still has to
            // end, and Collect then settles the entry.
            return !entry.second.running && std::find(present->begin(), present->end(), entry.first) == present->end();
        });
        for (const std::string& path : *present) {
            auto found = known_.find(path);
            if (found != known_.end()) {
                Known& known = found->second;
                // Without a repeat time, a finished dongle that stays plugged in is not paired
                // again.
                if (known.running || !known.againAtMs) {
                    continue;
                }
                if (*known.againAtMs > now) {
                    // A look for another reason came before this dongle's pause was over, so its
                    // time has to be planned again.
                    ScanBy(*known.againAtMs);
                    continue;
                }
            }
            // Raised before use, so the first turn is number 1. The same number selects the turn's
            // HID system and goes to its session.
            ++started_;
            auto session =
                setup_.sessionHid
                    ? std::make_shared<DongleSession>(setup_.sessionHid(started_), started_, path,
                                                      options_.pairTimeoutS, now, setup_.deviceText)
                    : std::make_shared<DongleSession>(setup_.hid, path, options_.pairTimeoutS, now, setup_.deviceText);
            // The entry shares the session with the runner, so Draw can read its snapshot while it
            // runs. For a repeat it replaces the old entry and so clears againAtMs.
            known_[path] = Known{session, "", 0, std::nullopt};
            diag::Debug(diag::Category::Station,
                        [&] { return "turn " + std::to_string(started_) + ": pairing " + path; });
            setup_.runner.Start(std::move(session));
        }
    }

    // Only moves the next look forward in time, so several waiting dongles leave the earliest of
    // their times.
    void ScanBy(std::int64_t at) {
        if (!scanAtMs_ || at < *scanAtMs_) {
            scanAtMs_ = at;
        }
    }

    // Takes in the finished sessions: prints and logs each outcome; once the log failed, keeps
    // each on standard error as the record the log would hold. False when the log failed.
    bool Collect() {
        for (const std::shared_ptr<DongleSession>& session : setup_.runner.TakeFinished()) {
            const SessionOutcome& outcome = session->outcome();
            const StationRecord record{IsoUtcTime(setup_.unixMs()), session->path(), outcome};
            counts_.Add(outcome.result);
            diag::Debug(diag::Category::Station, [&] {
                return session->path() + ": " + std::string(StationResultName(outcome.result)) + " after " +
                       std::to_string(outcome.elapsedMs) + " ms";
            });
            Known& known = known_[session->path()];
            known.running.reset();
            known.outcome = std::string(StationResultName(outcome.result));
            known.elapsedMs = outcome.elapsedMs;
            if (outcome.result == StationResult::PulledOut) {
                known_.erase(session->path());
            } else if (options_.repeat && outcome.result != StationResult::Interrupted) {
                // From the outcome, not from when this loop took it in: a replay finds it at the same time.
                known.againAtMs = session->snapshot().startMs + outcome.elapsedMs + REPEAT_PAUSE_MS;
                ScanBy(*known.againAtMs);
            }
            // Logged first: an outcome on the screen is one that is on the disk, or one kept below.
            std::optional<std::string> logError;
            if (!logBroken_ && setup_.records != nullptr) {
                logError = setup_.records->Put(record);
            }
            Erase();
            setup_.console.Out(options_.json ? JsonRecord(record) : OutcomeLine(record));
            if (logError) {
                LogFailure(*logError, &record);
                logBroken_ = true;
            }
            if (logBroken_) {
                setup_.console.Err(setup_.records->KeptLine(record));
                ++counts_.notLogged;
            }
        }
        return !logBroken_;
    }

    // What the records' way says (the database went away, or answers again), between the outcomes.
    void TellNotices() {
        if (setup_.records == nullptr) {
            return;
        }
        for (const std::string& notice : setup_.records->TakeNotices()) {
            Erase();
            setup_.console.Err("lunaferctl: " + notice + "\n");
        }
    }

    int LogFailure(const std::string& error, const StationRecord* lost) {
        std::string message = "Could not write " + setup_.records->Name() + ": " + error + ".";
        if (lost != nullptr) {
            message += " The outcome of " + TerminalText(lost->path) + " (" +
                       std::string(StationResultName(lost->outcome.result)) + ") is not in it.";
        }
        message += " The station stopped: free space or pick another --log file, then start it again.";
        if (lost != nullptr) {
            message +=
                " The records that are not in it follow, one a line: append them to it once it can be "
                "written.";
        }
        Erase();
        setup_.console.Err("lunaferctl: " + message + "\n");
        return ToInt(ExitCode::LogFailed);
    }

    void Draw(std::int64_t now) {
        if (!terminal_) {
            return;
        }
        std::vector<BoardRow> rows;
        for (const auto& [path, known] : known_) {
            if (known.running) {
                const SessionSnapshot snapshot = known.running->snapshot();
                rows.push_back({path, StateText(snapshot), now - snapshot.startMs});
            } else {
                rows.push_back({path, known.outcome + ", unplug it", known.elapsedMs});
            }
        }
        Erase();
        std::string text;
        const std::vector<std::string> lines =
            BoardLines(rows, counts_, setup_.records != nullptr ? setup_.records->Waiting() : 0);
        for (const std::string& line : lines) {
            text += line + "\x1b[K\n";
        }
        setup_.console.Out(text);
        drawnLines_ = static_cast<int>(lines.size());
    }

    // Takes the live table off the screen, so that a line can be printed where it stood.
    void Erase() {
        if (drawnLines_ > 0) {
            // Moves the cursor up to the table's first line, then to column one, and clears to the
            // end of the screen. Resetting the count makes a second call do nothing.
            setup_.console.Out("\x1b[" + std::to_string(drawnLines_) + "A\r\x1b[J");
            drawnLines_ = 0;
        }
    }

    const Options& options_;
    StationSetup& setup_;
    bool terminal_;
    std::int64_t startMs_ = 0;
    std::optional<std::int64_t> scanAtMs_;
    std::optional<std::int64_t> settleSinceMs_;  // the first arrival the coming look waits for
    DeviceChange heard_ = DeviceChange::None;    // what the device events told during this wait
    std::map<std::string, Known> known_;
    StationCounts counts_;
    bool listingFailed_ = false;
    bool logBroken_ = false;
    std::uint32_t started_ = 0;  // sessions started
    int drawnLines_ = 0;
};

}  // namespace

int RunStation(const Options& options, StationSetup& setup) {
    return Station(options, setup).Run();
}

}  // namespace lunafer::cli
