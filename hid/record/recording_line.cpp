#include "hid/record/recording_line.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "text/hex_digit.h"
#include "text/shown_text.h"

namespace lunafer::record {
namespace {

// Indexed by a value of 0 to 15. Output is lower case, though HexValue takes both cases.
constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Read in both directions: OpenErrorText looks up the name to write and ParseOpening the value to
// return. Renaming an entry makes existing recordings with the old name unreadable.
struct OpenErrorName {
    OpenError error;
    std::string_view name;
};
constexpr OpenErrorName OPEN_ERRORS[] = {
    {OpenError::None, "ok"},   {OpenError::NotFound, "not-found"}, {OpenError::PermissionDenied, "permission-denied"},
    {OpenError::Busy, "busy"}, {OpenError::Other, "other"},
};

// Shared in the same way by ReadStatusText and ParseReadDone.
struct ReadStatusName {
    ReadStatus status;
    std::string_view name;
};
constexpr ReadStatusName READ_STATUSES[] = {
    {ReadStatus::Completed, "completed"},
    {ReadStatus::TimedOut, "timed-out"},
    {ReadStatus::Failed, "failed"},
};

std::string Offset(std::int64_t us) {
    char text[32];
    // Six digits is a minimum for the seconds, so longer values simply take more room. The
    // microseconds need their leading zeros, because ParseOffset insists on six digits: 1500000 us
    // becomes "000001.500000", and 1000020 us "000001.000020".
    std::snprintf(text, sizeof text, "%06lld.%06lld", static_cast<long long>(us / 1000000),
                  static_cast<long long>(us % 1000000));
    return text;
}

std::string_view OpenErrorText(OpenError error) {
    for (const OpenErrorName& entry : OPEN_ERRORS) {
        if (entry.error == error) {
            return entry.name;
        }
    }
    // A value outside the table still gets a word that ParseOpening knows, so the line stays
    // readable.
    return "other";
}

std::string_view ReadStatusText(ReadStatus status) {
    for (const ReadStatusName& entry : READ_STATUSES) {
        if (entry.status == status) {
            return entry.name;
        }
    }
    // As with open errors, an unlisted status falls back to a word the parser accepts.
    return "failed";
}

// Writes the count first, then the bytes; a count of 0 leaves no trailing space. The count must
// not exceed the report's size, since HexBytes stops there and the number would then disagree with
// the bytes.
std::string ReportFields(const HidReport& report, std::size_t count) {
    std::string text = std::to_string(count);
    if (count > 0) {
        text += ' ';
        text += HexBytes(report, count);
    }
    return text;
}

// Splits on runs of spaces and tabs; at most `limit` tokens are kept (the caller rejects more).
std::vector<std::string_view> Tokens(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    // The loop stops after limit + 1 tokens, which bounds the work and still lets the caller see
    // that there were too many: with a limit of 2, "a b c d" gives a, b and c.
    while (at < text.size() && tokens.size() <= limit) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t') {
            ++at;
        }
        // Spaces at the end of the text leave nothing between start and at, and must not add an
        // empty token.
        if (at > start) {
            tokens.push_back(text.substr(start, at - start));
        }
    }
    return tokens;
}

template <typename T>
std::optional<T> Number(std::string_view token, T min, T max) {
    T value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size() || value < min || value > max) {
        return std::nullopt;
    }
    if (value == 0 && token.front() == '-') {
        return std::nullopt;  // "-0": no writer writes it, and a time of minus zero is no time
    }
    return value;
}

// "SSSSSS.UUUUUU": seconds, a dot and exactly six digits of microseconds.
std::optional<std::int64_t> ParseOffset(std::string_view token) {
    const std::size_t dot = token.find('.');
    // For "12.345678" the size is 9 and the dot is at 2, so 9 - 2 - 1 = 6 digits follow. Fewer
    // digits would be read at the wrong scale: ".5" would count as 5 us.
    if (dot == std::string_view::npos || token.size() - dot - 1 != 6) {
        return std::nullopt;
    }
    // Limiting the seconds here keeps the multiplication below from overflowing.
    const auto seconds = Number<std::int64_t>(token.substr(0, dot), 0, MAX_OFFSET_US / 1000000);
    const auto micros = Number<std::int64_t>(token.substr(dot + 1), 0, 999999);
    if (!seconds || !micros) {
        return std::nullopt;
    }
    const std::int64_t us = *seconds * 1000000 + *micros;
    // The largest allowed seconds plus some microseconds can still pass the limit, so the sum is
    // checked again.
    return us <= MAX_OFFSET_US ? std::optional<std::int64_t>(us) : std::nullopt;
}

std::optional<std::uint8_t> HexByte(std::string_view token) {
    if (token.size() != 2 || HexDigitValue(token[0]) < 0 || HexDigitValue(token[1]) < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(HexDigitValue(token[0]) * 16 + HexDigitValue(token[1]));
}

// Header words are written without escaping, so they must not be empty or hold a space, which
// would change the number of tokens.
bool IsName(std::string_view token) {
    if (token.empty() || token.size() > MAX_NAME_LENGTH) {
        return false;
    }
    for (const char c : token) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == '+';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A piece of the file quoted in a message: short, and only printable ASCII, so that a hostile
// file cannot send control sequences to the terminal that shows the message.
std::string Quoted(std::string_view token) {
    std::string text = "'";
    for (const char c : token.substr(0, 8)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash too, so that the quoted token reads back unambiguously.
        if (!IsPrintableAscii(byte) || c == '\\') {
            AppendEscape(text, byte);
        } else {
            text += c;
        }
    }
    return text + (token.size() > 8 ? "...'" : "'");
}

LineError Error(std::string message) {
    return LineError{std::move(message)};
}

// `count` bytes of hex from tokens[first...]; exactly that many must follow.
std::optional<HidReport> ReportBytes(const std::vector<std::string_view>& tokens, std::size_t first, std::size_t count,
                                     std::string& why) {
    // The subtraction is unsigned, so first must not be greater than the number of tokens; callers
    // make sure of at least 7 and pass 7. They also keep count within the report's size, which the
    // indexing below relies on.
    if (tokens.size() - first != count) {
        why = "the byte count says " + std::to_string(count) + " but " + std::to_string(tokens.size() - first) +
              " bytes follow";
        return std::nullopt;
    }
    // Starts as zeros, so the bytes after a short read have a fixed value.
    HidReport report{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::uint8_t> byte = HexByte(tokens[first + i]);
        if (!byte) {
            why = Quoted(tokens[first + i]) + " is not a hex byte";
            return std::nullopt;
        }
        report[i] = *byte;
    }
    return report;
}

// The V: line has no time, so its event gets offset 0 and its fields start right after the tag.
ParsedLine ParseHeader(const std::vector<std::string_view>& t) {
    if (t.size() != 5) {
        return Error("the V: line needs the format version, the program, its version and the platform");
    }
    const auto version = Number<int>(t[1], 0, 1000000);
    if (!version) {
        return Error("the format version is not a number");
    }
    // Tested apart from the number itself, so that a recording in another format gets a message
    // naming the versions that can be read.
    if (*version != RECORDING_FORMAT_VERSION && *version != STREAMS_FORMAT_VERSION) {
        return Error("this recording has format version " + std::to_string(*version) +
                     "; this program reads versions " + std::to_string(RECORDING_FORMAT_VERSION) + " and " +
                     std::to_string(STREAMS_FORMAT_VERSION));
    }
    if (!IsName(t[2]) || !IsName(t[3]) || !IsName(t[4])) {
        return Error("the program, its version and the platform must be short words of letters, digits and .-_+");
    }
    return Event{0, Header{*version, std::string(t[2]), std::string(t[3]), std::string(t[4])}};
}

// In this and the following parsers t[0] is the tag and t[1] the time, both already checked;
// ParseLine has removed any stream mark, so the fields start at t[2].
ParsedLine ParseListing(std::int64_t offset, const std::vector<std::string_view>& t) {
    // A failed listing becomes unset paths, which differs from "ok 0", a listing that found none.
    if (t.size() == 3 && t[2] == "failed") {
        return Event{offset, Listing{std::nullopt}};
    }
    if (t.size() < 4 || t[2] != "ok") {
        return Error("the L: line needs 'ok' and a path count, or 'failed'");
    }
    const auto count = Number<std::size_t>(t[3], 0, MAX_LISTED_PATHS);
    if (!count) {
        return Error("the path count must be 0 to " + std::to_string(MAX_LISTED_PATHS));
    }
    // Four tokens precede the paths: "L: 000001.000000 ok 2 a b" has 6, and 6 - 4 agrees with the
    // stated 2.
    if (t.size() - 4 != *count) {
        return Error("the path count says " + std::to_string(*count) + " but " + std::to_string(t.size() - 4) +
                     " paths follow");
    }
    std::vector<std::string> paths;
    for (std::size_t i = 4; i < t.size(); ++i) {
        std::optional<std::string> path = UnescapePath(t[i]);
        if (!path) {
            // Paths are numbered from 1 in the message; the first is at i = 4.
            return Error("path " + std::to_string(i - 3) + " is not a valid escaped path");
        }
        paths.push_back(*std::move(path));
    }
    return Event{offset, Listing{std::move(paths)}};
}

ParsedLine ParseOpening(std::int64_t offset, const std::vector<std::string_view>& t) {
    if (t.size() != 5) {
        return Error("the O: line needs the device number, the path and the result");
    }
    // Device numbers start at 1. The reader depends on this when it subtracts 1 to get an index.
    const auto device = Number<std::uint32_t>(t[2], 1, MAX_DEVICE_NUMBER);
    if (!device) {
        return Error("the device number must be 1 to " + std::to_string(MAX_DEVICE_NUMBER));
    }
    std::optional<std::string> path = UnescapePath(t[3]);
    if (!path) {
        return Error("the path is not a valid escaped path");
    }
    // A failed opening is a valid event too; the error goes into it and is not a parse error.
    for (const OpenErrorName& entry : OPEN_ERRORS) {
        if (entry.name == t[4]) {
            return Event{offset, Opening{*device, *std::move(path), entry.error}};
        }
    }
    return Error("the open result must be ok, not-found, permission-denied, busy or other");
}

// The three fields that W: and E: lines have in common, at tokens 2 to 4.
struct CallFields {
    std::uint32_t device = 0;
    int timeoutMs = 0;
    std::int64_t waitedUs = 0;
};

// Needs at least five tokens, which both callers have checked. When several fields are bad, why
// names the first of them in line order.
std::optional<CallFields> ParseCallFields(const std::vector<std::string_view>& t, std::string& why) {
    const auto device = Number<std::uint32_t>(t[2], 1, MAX_DEVICE_NUMBER);
    // -1 is the one negative time-out accepted; the wait, being a measured duration, starts at 0.
    const auto timeout = Number<int>(t[3], -1, MAX_TIMEOUT_MS);
    const auto waited = Number<std::int64_t>(t[4], 0, MAX_WAIT_US);
    if (!device) {
        why = "the device number must be 1 to " + std::to_string(MAX_DEVICE_NUMBER);
    } else if (!timeout) {
        why = "the time-out must be -1 to " + std::to_string(MAX_TIMEOUT_MS) + " ms";
    } else if (!waited) {
        why = "the wait must be 0 to " + std::to_string(MAX_WAIT_US) + " us";
    } else {
        return CallFields{*device, *timeout, *waited};
    }
    return std::nullopt;
}

ParsedLine ParseWritten(std::int64_t offset, const std::vector<std::string_view>& t) {
    if (t.size() < 7) {
        return Error("the W: line needs the device, time-out, wait, result, byte count and bytes");
    }
    std::string why;
    const std::optional<CallFields> call = ParseCallFields(t, why);
    if (!call) {
        return Error(why);
    }
    if (t[5] != "ok" && t[5] != "failed") {
        return Error("the write result must be ok or failed");
    }
    // Compared as text, so "064" is refused. A written report is always recorded whole, and the
    // count is there to be checked against the bytes that follow.
    if (t[6] != "64") {
        return Error("a written report has 64 bytes");
    }
    const std::optional<HidReport> report = ReportBytes(t, 7, HID_REPORT_SIZE, why);
    if (!report) {
        return Error(why);
    }
    return Event{offset, Written{call->device, call->timeoutMs, call->waitedUs, t[5] == "ok", *report}};
}

ParsedLine ParseReadDone(std::int64_t offset, const std::vector<std::string_view>& t) {
    if (t.size() < 7) {
        return Error("the E: line needs the device, time-out, wait, result and byte count");
    }
    std::string why;
    const std::optional<CallFields> call = ParseCallFields(t, why);
    if (!call) {
        return Error(why);
    }
    // Stays unset if no name in the table matches, which is how an unknown result is noticed.
    std::optional<ReadStatus> status;
    for (const ReadStatusName& entry : READ_STATUSES) {
        if (entry.name == t[5]) {
            status = entry.status;
        }
    }
    if (!status) {
        return Error("the read result must be completed, timed-out or failed");
    }
    const auto count = Number<int>(t[6], 0, static_cast<int>(HID_REPORT_SIZE));
    if (!count) {
        return Error("the byte count must be 0 to 64");
    }
    // FormatLine writes a count of 0 for these results, so another count contradicts the line's
    // own result. A completed read may still have 0 bytes.
    if (*status != ReadStatus::Completed && *count != 0) {
        return Error("a read that did not complete brings no bytes");
    }
    // The count is now known to be 0 to 64, so the cast cannot wrap and the bytes fit the report.
    const std::optional<HidReport> report = ReportBytes(t, 7, static_cast<std::size_t>(*count), why);
    if (!report) {
        return Error(why);
    }
    return Event{offset, ReadDone{call->device, call->timeoutMs, call->waitedUs, {*status, *count}, *report}};
}

ParsedLine ParseDeviceEvent(std::int64_t offset, const std::vector<std::string_view>& t) {
    // The size test also refuses extra words after the change.
    if (t.size() == 3 && (t[2] == "arrival" || t[2] == "removal")) {
        return Event{offset, DeviceEvent{t[2] == "arrival" ? DeviceChange::Arrival : DeviceChange::Removal}};
    }
    return Error("the D: line needs 'arrival' or 'removal'");
}

ParsedLine ParseLeftOut(std::int64_t offset, const std::vector<std::string_view>& t) {
    const auto lines = t.size() == 3 ? Number<std::uint64_t>(t[2], 1, MAX_LEFT_OUT_LINES) : std::nullopt;
    if (!lines) {
        return Error("the C: line needs the number of lines left out, from 1 to " + std::to_string(MAX_LEFT_OUT_LINES));
    }
    return Event{offset, LeftOut{*lines}};
}

ParsedLine ParseUserAction(std::int64_t offset, const std::vector<std::string_view>& t) {
    if (t.size() == 3 && t[2] == "interrupt") {
        return Event{offset, UserInterrupt{}};
    }
    // The size is tested before t[3] is touched. A wrong word, a missing id and an id out of range
    // all end as an unset id and share one message.
    const auto id = t.size() == 4 && t[2] == "click" ? Number<int>(t[3], 1, 65535) : std::nullopt;
    if (!id) {
        return Error("the U: line needs 'click' and a control id from 1 to 65535, or 'interrupt'");
    }
    return Event{offset, ButtonClick{*id}};
}

// The dongle's conversation a line belongs to, "@N" after the time; none is the program's own.
std::string StreamMark(std::uint32_t stream) {
    // The leading space is part of the mark, so an unmarked line has no double space after its
    // time.
    return stream == 0 ? std::string() : " @" + std::to_string(stream);
}

}  // namespace

// Steps over two tokens without building a token list. "W: 000001.500000 @2 1" gives 2; a line
// that ends sooner or has no '@' there gives 0.
std::uint32_t MarkedStream(std::string_view line) {
    // "T: time @N ...": the third token.
    std::size_t at = 0;
    for (int token = 0; token < 2; ++token) {
        at = line.find(' ', at);
        if (at == std::string_view::npos) {
            return 0;
        }
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) {
            return 0;
        }
    }
    if (line[at] != '@') {
        return 0;
    }
    // The line may still have its '\r', so that ends the mark too. If nothing ends it, the length
    // is very large and substr cuts it to what is left.
    const std::string_view mark = line.substr(at + 1, line.find_first_of(" \t\r", at) - at - 1);
    // A malformed or out-of-range mark counts as 0, the same as no mark.
    return Number<std::uint32_t>(mark, 1, MAX_STREAM_NUMBER).value_or(0);
}

std::string EscapePath(std::string_view path) {
    std::string text;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces would split the token, and a bare '%' would be read as the start of an escape. "a
        // b%" becomes "a%20b%25", which UnescapePath turns back into the same bytes.
        if (byte <= 0x20 || byte >= 0x7f || c == '%') {
            text += '%';
            text += HEX_DIGITS[byte >> 4];
            text += HEX_DIGITS[byte & 0xf];
        } else {
            text += c;
        }
    }
    return text.empty() ? "%" : text;  // never an empty token: a lone '%' is the empty path
}

std::optional<std::string> UnescapePath(std::string_view token) {
    if (token == "%") {
        return std::string();
    }
    std::string path;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '%') {
            path += token[i];
            continue;
        }
        // Both digits must lie inside the token: in "a%2" the '%' is at 1, and 1 + 2 reaches the
        // size of 3, so it is refused.
        if (i + 2 >= token.size()) {
            return std::nullopt;
        }
        const std::optional<std::uint8_t> byte = HexByte(token.substr(i + 1, 2));
        if (!byte) {
            return std::nullopt;
        }
        path += static_cast<char>(*byte);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    // The limit applies to the decoded path, as escaping can make the token up to three times as
    // long.
    if (path.size() > MAX_PATH_LENGTH) {
        return std::nullopt;
    }
    return path;
}

std::string HexBytes(const HidReport& report, std::size_t count) {
    std::string text;
    // Stops at the report's end even if count is larger.
    for (std::size_t i = 0; i < count && i < report.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += HEX_DIGITS[report[i] >> 4];
        text += HEX_DIGITS[report[i] & 0xf];
    }
    return text;
}

std::string FormatLine(const Event& event) {
    const std::string at = Offset(event.offsetUs) + StreamMark(event.stream);
    return std::visit(
        [&](const auto& body) -> std::string {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, Header>) {
                return "V: " + std::to_string(body.formatVersion) + " " + body.program + " " + body.programVersion +
                       " " + body.platform;
            } else if constexpr (std::is_same_v<T, Listing>) {
                if (!body.paths) {
                    return "L: " + at + " failed";
                }
                std::string line = "L: " + at + " ok " + std::to_string(body.paths->size());
                for (const std::string& path : *body.paths) {
                    line += " " + EscapePath(path);
                }
                return line;
            } else if constexpr (std::is_same_v<T, Opening>) {
                return "O: " + at + " " + std::to_string(body.device) + " " + EscapePath(body.path) + " " +
                       std::string(OpenErrorText(body.error));
            } else if constexpr (std::is_same_v<T, Written>) {
                return "W: " + at + " " + std::to_string(body.device) + " " + std::to_string(body.timeoutMs) + " " +
                       std::to_string(body.waitedUs) + " " + (body.ok ? "ok " : "failed ") +
                       ReportFields(body.report, HID_REPORT_SIZE);
            } else if constexpr (std::is_same_v<T, ReadDone>) {
                const int count = body.outcome.status == ReadStatus::Completed ? body.outcome.count : 0;
                return "E: " + at + " " + std::to_string(body.device) + " " + std::to_string(body.timeoutMs) + " " +
                       std::to_string(body.waitedUs) + " " + std::string(ReadStatusText(body.outcome.status)) + " " +
                       ReportFields(body.report, static_cast<std::size_t>(count));
            } else if constexpr (std::is_same_v<T, DeviceEvent>) {
                return "D: " + at + (body.kind == DeviceChange::Arrival ? " arrival" : " removal");
            } else if constexpr (std::is_same_v<T, ButtonClick>) {
                return "U: " + at + " click " + std::to_string(body.controlId);
            } else if constexpr (std::is_same_v<T, UserInterrupt>) {
                return "U: " + at + " interrupt";
            } else {
                return "C: " + at + " " + std::to_string(body.lines);
            }
        },
        event.body);
}

ParsedLine ParseLine(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);  // a file edited on Windows
    }
    if (line.size() > MAX_LINE_LENGTH) {
        return Error("the line is longer than " + std::to_string(MAX_LINE_LENGTH) + " bytes");
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
        return Blank{};
    }
    // The longest line: a tag, time, device, time-out, wait, result, count and 64 bytes.
    std::vector<std::string_view> t = Tokens(line, 5 + MAX_LISTED_PATHS + HID_REPORT_SIZE);
    const std::string_view tag = t[0];
    if (tag == "V:") {
        return ParseHeader(t);
    }
    const bool known =
        tag == "L:" || tag == "O:" || tag == "W:" || tag == "E:" || tag == "D:" || tag == "U:" || tag == "C:";
    if (!known) {
        return Error("unknown line type " + Quoted(tag));
    }
    const std::optional<std::int64_t> offset = t.size() > 1 ? ParseOffset(t[1]) : std::nullopt;
    if (!offset) {
        return Error("the time must be seconds.microseconds (six digits) up to a year");
    }
    std::uint32_t stream = 0;
    if (t.size() > 2 && t[2].starts_with('@')) {
        const auto number = Number<std::uint32_t>(t[2].substr(1), 1, MAX_STREAM_NUMBER);
        if (!number) {
            return Error("the dongle's mark must be @1 to @" + std::to_string(MAX_STREAM_NUMBER));
        }
        if (tag == "D:" || tag == "U:" || tag == "C:") {
            return Error("device events, the user's actions and cuts belong to the program, not to a dongle");
        }
        stream = *number;
        t.erase(t.begin() + 2);
    }
    if (t.size() > 4 + MAX_LISTED_PATHS + HID_REPORT_SIZE) {
        return Error("the line has too many fields");
    }
    ParsedLine parsed = [&] {
        switch (tag[0]) {
            case 'L':
                return ParseListing(*offset, t);
            case 'O':
                return ParseOpening(*offset, t);
            case 'W':
                return ParseWritten(*offset, t);
            case 'E':
                return ParseReadDone(*offset, t);
            case 'D':
                return ParseDeviceEvent(*offset, t);
            case 'C':
                return ParseLeftOut(*offset, t);
            default:
                return ParseUserAction(*offset, t);
        }
    }();
    if (auto* event = std::get_if<Event>(&parsed)) {
        event->stream = stream;
    }
    return parsed;
}

}  // namespace lunafer::record
