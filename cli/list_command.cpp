#include <algorithm>
#include <optional>

#include "cli/command_set.h"
#include "cli/output.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

struct Entry {
    std::string path;
    OpenError openError = OpenError::None;
    std::optional<DongleInfo> info;  // none when the interface did not open or did not answer
};

std::string_view OpenStateName(OpenError error) {
    switch (error) {
        case OpenError::None:
            return "ok";
        case OpenError::PermissionDenied:
            return "permission denied";
        case OpenError::Busy:
            return "busy";
        case OpenError::NotFound:
            return "gone";
        case OpenError::Other:
            return "error";
    }
    return "error";
}

Entry Probe(HidSystem& hid, const std::string& path, DeviceTextRule decode) {
    Entry entry{path, OpenError::None, std::nullopt};
    OpenResult opened = hid.Open(path);
    if (!opened.device) {
        entry.openError = opened.error;
        return entry;
    }
    DongleLink link(hid, std::move(opened.device), path);
    Result<DongleInfo> info = link.QueryInfo(decode);
    if (info.ok()) {
        entry.info = std::move(info.value());
    } else if (!link.StillPresent()) {
        entry.openError = OpenError::NotFound;
    }
    return entry;
}

std::string IdentificationText(const Entry& entry) {
    if (entry.openError != OpenError::None) {
        return "";
    }
    if (!entry.info) {
        return "(no reply)";
    }
    std::string text = TerminalText(entry.info->text1);
    if (entry.info->text2) {
        text += " | " + TerminalText(*entry.info->text2);
    }
    return text;
}

}  // namespace

int RunList(const Options& options, Context& context) {
    const std::optional<std::vector<std::string>> dongles = ListDongleInterfaces(context.hid);
    if (!dongles) {
        return Fail(context, options, "list", ListingFailure());
    }
    std::vector<Entry> entries;
    for (const std::string& path : *dongles) {
        entries.push_back(Probe(context.hid, path, context.deviceText));
    }

    std::size_t pathWidth = 4;
    for (const Entry& entry : entries) {
        pathWidth = std::max(pathWidth, TerminalText(entry.path).size());
    }
    const auto pad = [](std::string text, std::size_t width) {
        text.append(width > text.size() ? width - text.size() : 0, ' ');
        return text;
    };
    std::string text = pad("PATH", pathWidth + 2) + pad("OPEN", 19) + "IDENTIFICATION\n";
    std::vector<JsonObject> rows;
    for (const Entry& entry : entries) {
        text += pad(TerminalText(entry.path), pathWidth + 2) + pad(std::string(OpenStateName(entry.openError)), 19) +
                IdentificationText(entry) + "\n";
        JsonObject row;
        row.Text("path", entry.path).Text("open", OpenStateName(entry.openError));
        if (entry.info) {
            row.Text("info1", entry.info->text1);
            entry.info->text2 ? row.Text("info2", *entry.info->text2) : row.Null("info2");
        } else {
            row.Null("info1").Null("info2");
        }
        rows.push_back(row);
    }
    JsonObject json;
    json.Text("command", "list").Array("interfaces", rows);
    if (entries.empty()) {
        if (options.json) {
            context.console.Out(json.str() + "\n");
        }
        context.console.Err("lunaferctl: " + NoDongleFailure().message + "\n");
        return ToInt(ExitCode::NoDongle);
    }
    Emit(context, options, text, json);

    // A failure for every node that could not be opened; the exit code says whether any dongle is usable.
    std::optional<Failure> worst;
    bool anyOpened = false;
    for (const Entry& entry : entries) {
        if (entry.openError == OpenError::None) {
            anyOpened = true;
            continue;
        }
        Failure failure = OpenFailure(entry.path, entry.openError);
        context.console.Err("lunaferctl: " + failure.message + "\n");
        if (!worst || entry.openError == OpenError::PermissionDenied) {
            worst = std::move(failure);
        }
    }
    return anyOpened || !worst ? ToInt(ExitCode::Ok) : ToInt(worst->code);
}

}  // namespace lunafer::cli
