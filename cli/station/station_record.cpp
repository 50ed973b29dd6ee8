#include "cli/station/station_record.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/json_object.h"
#include "text/shown_text.h"
#include "text/utf8.h"

namespace lunafer::cli {
namespace {

// Unicode's space separators: a spreadsheet may pass over them before it looks for a formula.
bool IsSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// OWASP's characters that start a formula (= + - @; a leading tab or carriage return is escaped
// already), also after spaces and in their full-width forms (U+FF1D, U+FF0B, U+FF0D, U+FF20),
// which some spreadsheets read as the ASCII ones.
bool ReadAsFormula(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = NextUtf8(text, at);
        if (!c || !IsSpace(*c)) {
            return c && (*c == '=' || *c == '+' || *c == '-' || *c == '@' || *c == 0xFF1D || *c == 0xFF0B ||
                         *c == 0xFF0D || *c == 0xFF20);
        }
    }
    return false;
}

std::string CsvField(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : CsvText(bytes)) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Whole-number arithmetic keeps the milliseconds exact: 12045 gives 12.045, where the padding to
// three digits keeps the zero. Expects a time that is not negative.
std::string Seconds(std::int64_t ms) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return buffer;
}

struct Addresses {
    std::string donglePar1, donglePar2, keyboardPar1, keyboardPar2;
};

Addresses AddressesOf(const SessionOutcome& outcome) {
    if (!outcome.status) {
        return {};
    }
    const ShownStatus& view = *outcome.status;
    return {view.dongle.par1, view.dongle.par2, view.keyboard.par1, view.keyboard.par2};
}

std::string Info1(const SessionOutcome& outcome) {
    return outcome.info ? outcome.info->text1 : std::string();
}

// The second text can be missing even when info is there, so both are tested.
std::string Info2(const SessionOutcome& outcome) {
    return outcome.info && outcome.info->text2 ? *outcome.info->text2 : std::string();
}

}  // namespace

std::string CsvText(std::string_view bytes) {
    std::string text = TerminalText(bytes);
    if (ReadAsFormula(text)) {
        text.insert(0, "'");  // what a spreadsheet takes for "this is text"
    }
    return text;
}

std::string SecondsText(std::int64_t ms) {
    return Seconds(ms);
}

std::optional<std::int64_t> MillisecondsOf(std::string_view seconds) {
    const std::size_t point = std::min(seconds.find('.'), seconds.size());
    const std::size_t decimals = point < seconds.size() ? seconds.size() - point - 1 : 0;
    if (point == 0 || point > 12 || (point < seconds.size() && (decimals == 0 || decimals > 3))) {
        return std::nullopt;
    }
    std::int64_t ms = 0;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        if (i == point) {
            continue;
        }
        if (seconds[i] < '0' || seconds[i] > '9') {
            return std::nullopt;
        }
        ms = ms * 10 + (seconds[i] - '0');
    }
    for (std::size_t i = decimals; i < 3; ++i) {
        ms *= 10;
    }
    return ms;
}

std::string CsvHeader() {
    return "time,path,info1,info2,outcome,dongle_par1,dongle_par2,keyboard_par1,keyboard_par2,seconds,detail\n";
}

// The order of the fields must match CsvHeader, which names the same 11 columns. Only the fields
// that go through CsvField are quoted; the others are written as they are.
std::string CsvRecord(const StationRecord& record) {
    const SessionOutcome& outcome = record.outcome;
    const Addresses a = AddressesOf(outcome);
    return record.time + "," + CsvField(record.path) + "," + CsvField(Info1(outcome)) + "," + CsvField(Info2(outcome)) +
           "," + std::string(StationResultName(outcome.result)) + "," + a.donglePar1 + "," + a.donglePar2 + "," +
           a.keyboardPar1 + "," + a.keyboardPar2 + "," + Seconds(outcome.elapsedMs) + "," + CsvField(outcome.detail) +
           "\n";
}

std::string JsonRecord(const StationRecord& record) {
    const SessionOutcome& outcome = record.outcome;
    const Addresses a = AddressesOf(outcome);
    JsonObject json;
    json.Text("time", record.time).Text("path", record.path);
    // The key is written in either case, so a reader can tell a missing text (null) from an empty
    // one.
    outcome.info ? json.Text("info1", outcome.info->text1) : json.Null("info1");
    outcome.info&& outcome.info->text2 ? json.Text("info2", *outcome.info->text2) : json.Null("info2");
    json.Text("outcome", StationResultName(outcome.result));
    if (outcome.status) {
        json.Text("dongle_par1", a.donglePar1)
            .Text("dongle_par2", a.donglePar2)
            .Text("keyboard_par1", a.keyboardPar1)
            .Text("keyboard_par2", a.keyboardPar2);
    } else {
        // The same four keys as above, so the records keep one set of fields whether or not a
        // status came in.
        json.Null("dongle_par1").Null("dongle_par2").Null("keyboard_par1").Null("keyboard_par2");
    }
    json.Thousandths("seconds", outcome.elapsedMs);
    outcome.detail.empty() ? json.Null("detail") : json.Text("detail", outcome.detail);
    return json.str() + "\n";
}

std::string OutcomeLine(const StationRecord& record) {
    const SessionOutcome& outcome = record.outcome;
    std::string line = record.time + "  " + std::string(StationResultName(outcome.result)) + "  " +
                       TerminalText(record.path) + "  " + Seconds(outcome.elapsedMs) + " s";
    if (outcome.info) {
        // When there is no second text, nothing follows the bar.
        line += "  info: " + TerminalText(outcome.info->text1) + " | " + TerminalText(Info2(outcome));
    }
    if (outcome.status) {
        const Addresses a = AddressesOf(outcome);
        line += "  dongle PAR_1 " + a.donglePar1 + " PAR_2 " + a.donglePar2 + "  keyboard PAR_1 " + a.keyboardPar1 +
                " PAR_2 " + a.keyboardPar2;
    }
    if (!outcome.detail.empty()) {
        line += "  (" + outcome.detail + ")";
    }
    return line + "\n";
}

}  // namespace lunafer::cli
