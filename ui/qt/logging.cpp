#include "ui/qt/logging.h"

Q_LOGGING_CATEGORY(lcLunafer, "lunafer", QtInfoMsg)

namespace lunafer::qt {
namespace {

Q_LOGGING_CATEGORY(lcDialog, "lunafer.dialog", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHid, "lunafer.hid", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRecord, "lunafer.record", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStation, "lunafer.station", QtInfoMsg)

}  // namespace

const QLoggingCategory& CategoryOf(diag::Category category) {
    switch (category) {
        case diag::Category::Dialog:
            return lcDialog();
        case diag::Category::Hid:
            return lcHid();
        case diag::Category::Record:
            return lcRecord();
        case diag::Category::Station:
            return lcStation();
    }
    return lcLunafer();
}

bool LineShown(diag::Category category, diag::Level level) {
    const QLoggingCategory& own = CategoryOf(category);
    if (level == diag::Level::Warning) {
        return own.isWarningEnabled();
    }
    return own.isDebugEnabled() || lcLunafer().isDebugEnabled();
}

void WriteLine(diag::Category category, diag::Level level, const QString& line) {
    if (!LineShown(category, level)) {
        return;
    }
    // The logger is given the category's name, so handlers and message patterns see it; the
    // check above stands in for the category's own filter, which "lunafer.debug" widens.
    const QMessageLogger logger(nullptr, 0, nullptr, CategoryOf(category).categoryName());
    if (level == diag::Level::Warning) {
        logger.warning().noquote() << line;
    } else {
        logger.debug().noquote() << line;
    }
}

void QtLogSink::Write(diag::Category category, diag::Level level, std::string_view line) {
    WriteLine(category, level, QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void EnableDebugLines() {
    // Rules from QT_LOGGING_RULES are applied after these, so the environment keeps the last word.
    QLoggingCategory::setFilterRules(QStringLiteral("lunafer.*.debug=true"));
}

}  // namespace lunafer::qt
