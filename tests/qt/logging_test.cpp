// The core's lines in the Qt program: each category by its name, warnings shown by default, debug
// lines as Qt's logging rules say (the rules QT_LOGGING_RULES and --verbose give).
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include "ui/qt/logging.h"

namespace lunafer::qt {
namespace {

QStringList* g_lines = nullptr;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_lines != nullptr) {
        *g_lines << QStringLiteral("%1 %2: %3")
                        .arg(type == QtWarningMsg ? QStringLiteral("W") : QStringLiteral("D"),
                             QString::fromUtf8(context.category), message);
    }
}

// Installs the sink and a message handler that keeps the lines, under the given rules.
class QtLogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines = &lines;
        previous_ = qInstallMessageHandler(Capture);
        diag::InstallSink(&sink_);
    }
    void TearDown() override {
        diag::InstallSink(nullptr);
        qInstallMessageHandler(previous_);
        g_lines = nullptr;
        QLoggingCategory::setFilterRules({});
    }
    // A debug line and a warning in every category.
    void WriteEach() {
        for (const diag::Category category : diag::ALL_CATEGORIES) {
            diag::Debug(category, [] { return std::string("debug"); });
            diag::Warning(category, "warning");
        }
    }

    QStringList lines;

private:
    QtLogSink sink_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(QtLogSinkTest, WarningsAreShownAndDebugLinesAreNotByDefault) {
    WriteEach();
    EXPECT_EQ(lines, QStringList({"W lunafer.dialog: warning", "W lunafer.hid: warning", "W lunafer.record: warning",
                                  "W lunafer.station: warning"}));
}

TEST_F(QtLogSinkTest, VerboseTurnsEveryCategorysDebugLinesOn) {
    EnableDebugLines();
    WriteEach();
    EXPECT_EQ(lines.filter(QStringLiteral("D ")), QStringList({"D lunafer.dialog: debug", "D lunafer.hid: debug",
                                                               "D lunafer.record: debug", "D lunafer.station: debug"}));
}

TEST_F(QtLogSinkTest, ACategoryIsTurnedOnByItsName) {
    QLoggingCategory::setFilterRules(QStringLiteral("lunafer.hid.debug=true"));
    WriteEach();
    EXPECT_EQ(lines.filter(QStringLiteral("D ")), QStringList({"D lunafer.hid: debug"}));
}

TEST_F(QtLogSinkTest, TheProgramsOwnRuleStillTurnsThemAllOn) {
    QLoggingCategory::setFilterRules(QStringLiteral("lunafer.debug=true"));
    WriteEach();
    EXPECT_EQ(lines.filter(QStringLiteral("D ")).size(), 4) << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace lunafer::qt
