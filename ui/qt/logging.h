#pragma once

#include <QLoggingCategory>

// The tool's debug lines ("lunafer"): off by default, on with --verbose or QT_LOGGING_RULES
// ("lunafer.debug=true"). Warnings are always shown.
Q_DECLARE_LOGGING_CATEGORY(lcLunafer)

namespace lunafer::qt {

// Turns the debug lines on, unless QT_LOGGING_RULES says otherwise.
void EnableDebugLines();

}  // namespace lunafer::qt
