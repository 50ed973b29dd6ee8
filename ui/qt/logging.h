#pragma once

#include <QLoggingCategory>
#include <QString>

#include "diag/log.h"

// The program's own warnings ("lunafer"). Its debug rule is also the switch of every category's
// debug lines: QT_LOGGING_RULES="lunafer.debug=true" turns them all on.
Q_DECLARE_LOGGING_CATEGORY(lcLunafer)

namespace lunafer::qt {

// The Qt logging category of each of the core's categories ("lunafer.hid" and so on): warnings on,
// debug lines off unless --verbose or QT_LOGGING_RULES ("lunafer.hid.debug=true") turn them on.
const QLoggingCategory& CategoryOf(diag::Category category);

// Whether a line of `category` at `level` is shown (for debug lines: its own rule, or lunafer's).
bool LineShown(diag::Category category, diag::Level level);

// Writes one line in `category` through Qt's message handler, when LineShown.
void WriteLine(diag::Category category, diag::Level level, const QString& line);

// The core's lines in the Qt categories: the Linux program installs it at start.
class QtLogSink final : public diag::Sink {
public:
    bool Enabled(diag::Category category, diag::Level level) const override { return LineShown(category, level); }
    void Write(diag::Category category, diag::Level level, std::string_view line) override;
};

// Turns the debug lines of every category on, unless QT_LOGGING_RULES says otherwise.
void EnableDebugLines();

}  // namespace lunafer::qt
