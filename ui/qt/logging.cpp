#include "ui/qt/logging.h"

Q_LOGGING_CATEGORY(lcLunafer, "lunafer", QtInfoMsg)

namespace lunafer::qt {

void EnableDebugLines() {
    // Rules from QT_LOGGING_RULES are applied after these, so the environment keeps the last word.
    QLoggingCategory::setFilterRules(QStringLiteral("lunafer.debug=true"));
}

}  // namespace lunafer::qt
