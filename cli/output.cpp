#include "cli/output.h"

#include <cstdio>

#include "cli/escaped_text.h"

namespace lunafer::cli {
namespace {

// How the JSON and the tables name a colour class.
std::string_view ColourClassName(StateClass colourClass) {
    switch (colourClass) {
        case StateClass::Pairing:
            return "pairing";
        case StateClass::Successful:
            return "successful";
        case StateClass::Failed:
            return "failed";
        case StateClass::Default:
            break;
    }
    return "default";
}

JsonObject PartyJson(const ShownParty& party) {
    JsonObject json;
    json.Text("state", party.state)
        .Number("class", static_cast<int>(party.colourClass))
        .Text("class_name", ColourClassName(party.colourClass))
        .Text("par1", party.par1)
        .Text("par2", party.par2);
    return json;
}

std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) {
        out.append(width - out.size(), ' ');
    }
    return out;
}

std::string PartyRow(std::string_view label, const ShownParty& party) {
    return Padded(label, 10) + Padded(party.state, 23) + Padded(ColourClassName(party.colourClass), 12) +
           Padded(party.par1, 16) + party.par2 + "\n";
}

std::string PartyLine(std::string_view label, const ShownParty& party) {
    return std::string(label) + ": " + std::string(party.state) + " [" +
           std::string(ColourClassName(party.colourClass)) + "] PAR_1 " + party.par1 + " PAR_2 " + party.par2;
}

}  // namespace

void Emit(Context& context, const Options& options, const std::string& text, const JsonObject& json) {
    context.console.Out(options.json ? json.str() + "\n" : text);
}

int Fail(Context& context, const Options& options, std::string_view command, const Failure& failure) {
    context.console.Err("lunaferctl: " + failure.message + "\n");
    if (options.json) {
        JsonObject json;
        json.Text("command", command)
            .Text("error", ExitCodeName(failure.code))
            .Number("exit_code", ToInt(failure.code))
            .Text("message", failure.message);
        context.console.Out(json.str() + "\n");
    }
    return ToInt(failure.code);
}

std::string_view ExitCodeName(ExitCode code) {
    switch (code) {
        case ExitCode::Ok:
            return "ok";
        case ExitCode::DeviceError:
            return "device_error";
        case ExitCode::Usage:
            return "usage";
        case ExitCode::NoDongle:
            return "no_dongle";
        case ExitCode::Permission:
            return "permission";
        case ExitCode::Unsupported:
            return "unsupported";
        case ExitCode::TimedOut:
            return "timeout";
        case ExitCode::PairingFailed:
            return "pairing_failed";
        case ExitCode::LogFailed:
            return "log_failed";
        case ExitCode::Interrupted:
            return "interrupted";
    }
    return "error";
}

void AddStatus(JsonObject& json, const ShownStatus& view) {
    json.Object("dongle", PartyJson(view.dongle)).Object("keyboard", PartyJson(view.keyboard));
}

std::string StatusTable(const ShownStatus& view) {
    return Padded("", 10) + Padded("State", 23) + Padded("Class", 12) + Padded("PAR_1", 16) + "PAR_2\n" +
           PartyRow("Dongle", view.dongle) + PartyRow("Keyboard", view.keyboard);
}

std::string StatusLine(const ShownStatus& view) {
    return PartyLine("dongle", view.dongle) + "; " + PartyLine("keyboard", view.keyboard) + "\n";
}

}  // namespace lunafer::cli
