#include "hid/record/record_replay.h"

#include "diag/log.h"
#include "hid/dongle_exchange.h"
#include "lunafer_version.h"

namespace lunafer::record {

Header ProgramHeader(std::string_view program, ReplaySession::Kind kind) {
    return {kind == ReplaySession::Kind::SeveralDongles ? STREAMS_FORMAT_VERSION : RECORDING_FORMAT_VERSION,
            std::string(program), LUNAFER_VERSION, ThisPlatform()};
}

Recording::Recording(std::unique_ptr<RecordingWriter> writer, HidSystem& inner)
    : writer_(std::move(writer)), inner_(inner), hid_(inner, *writer_, WANTED_VID, WANTED_PID) {}

namespace {

std::string StartText(const Header& header) {
    return "recording: " + header.program + " " + header.programVersion + " on " + header.platform + ", format " +
           std::to_string(header.formatVersion) + ", the calls on " + WANTED_VID + ":" + WANTED_PID + " mi_02";
}

}  // namespace

std::variant<std::unique_ptr<Recording>, std::string> Recording::Start(std::unique_ptr<RecordingOutput> output,
                                                                       std::string name, const Header& header,
                                                                       HidSystem& hid) {
    auto created = RecordingWriter::Create(std::move(output), std::move(name), header);
    if (auto* error = std::get_if<std::string>(&created)) {
        return std::move(*error);
    }
    diag::Debug(diag::Category::Record, [&] { return StartText(header); });
    return std::unique_ptr<Recording>(
        new Recording(std::move(std::get<std::unique_ptr<RecordingWriter>>(created)), hid));
}

std::variant<std::unique_ptr<Recording>, std::string> Recording::Start(const std::filesystem::path& file,
                                                                       const Header& header, HidSystem& hid) {
    auto created = RecordingWriter::Create(file, header);
    if (auto* error = std::get_if<std::string>(&created)) {
        return std::move(*error);
    }
    diag::Debug(diag::Category::Record, [&] { return StartText(header); });
    return std::unique_ptr<Recording>(
        new Recording(std::move(std::get<std::unique_ptr<RecordingWriter>>(created)), hid));
}

std::shared_ptr<HidSystem> Recording::TurnHid(std::uint32_t turn) {
    return std::make_shared<RecordingHidSystem>(inner_, *writer_, WANTED_VID, WANTED_PID, turn);
}

std::variant<std::unique_ptr<ReplaySession>, std::string> LoadReplay(const std::filesystem::path& file,
                                                                     std::string_view shownFile, double speed,
                                                                     ReplaySession::Kind kind) {
    auto loaded = ReplaySession::Load(file, speed, kind);
    if (const auto* error = std::get_if<ReadError>(&loaded)) {
        return CannotReplayText(shownFile, *error);
    }
    diag::Debug(diag::Category::Record, [&] { return "replay: " + std::string(shownFile) + " loaded"; });
    return std::move(std::get<std::unique_ptr<ReplaySession>>(loaded));
}

std::string CannotReplayText(std::string_view shownFile, const ReadError& error) {
    return "Cannot replay " + std::string(shownFile) +
           (error.line > 0 ? ", line " + std::to_string(error.line) : std::string()) + ": " + error.message + ".";
}

std::string DepartureText(std::string_view who, std::string_view shownFile, const ReadError& departure) {
    if (departure.cut) {
        return "The replay of " + std::string(shownFile) + " stops at line " + std::to_string(departure.line) +
               ", where the recording was cut: " + departure.message + ".";
    }
    return "The " + std::string(who) + " departs from the recording " + std::string(shownFile) + " at line " +
           std::to_string(departure.line) + ": " + departure.message;
}

}  // namespace lunafer::record
