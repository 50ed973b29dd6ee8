#pragma once

#include <string>
#include <string_view>

#include "cli/failure.h"
#include "cli/json_object.h"
#include "cli/run_command.h"
#include "ui/pairing_view.h"

namespace lunafer::cli {

// One result: `text` as it is, or `json` as one line.
void Emit(Context& context, const Options& options, const std::string& text, const JsonObject& json);

// Reports a failure on the error stream (and as a JSON object with --json); returns its exit code.
int Fail(Context& context, const Options& options, std::string_view command, const Failure& failure);

std::string_view ExitCodeName(ExitCode code);

// Adds the members "dongle" and "keyboard".
void AddStatus(JsonObject& json, const ShownStatus& view);
// The status as a small table, one row for the dongle and one for the keyboard.
std::string StatusTable(const ShownStatus& view);
// The status on one line, for watch and pair.
std::string StatusLine(const ShownStatus& view);

}  // namespace lunafer::cli
