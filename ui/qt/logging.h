#pragma once

#include <QLoggingCategory>

// The tool's debug lines ("lunafer"); on by default, like lines on a debugger's output.
Q_DECLARE_LOGGING_CATEGORY(lcLunafer)
