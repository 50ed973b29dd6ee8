#include "app/linux/qt_fatal_exit.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "text/shown_text.h"

namespace lunafer::app {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler previous = nullptr;
int fatalExitCode = 1;
std::mutex heldLock;  // Qt may write from any thread
QList<HeldMessage> held;

// The first line of a message, without its full stop: a part of the one line.
QString Reason(const QString& message) {
    QString line = message.section(u'\n', 0, 0).trimmed();
    if (line.endsWith(u'.')) {
        line.chop(1);
    }
    return line;
}

// Says what went wrong, from what Qt said before (a display that cannot be reached, a plugin not
// found) and `last`, in one line, and ends the program.
[[noreturn]] void Refuse(const QString& last) {
    const std::lock_guard lock(heldLock);
    QStringList reasons;
    for (const HeldMessage& message : held) {
        if (message.type != QtDebugMsg && message.type != QtInfoMsg && !Reason(message.text).isEmpty()) {
            reasons << Reason(message.text);
        }
    }
    if (!last.isEmpty() || reasons.isEmpty()) {
        reasons << last;
    }
    const std::string shown = ShownArgument(reasons.join(QStringLiteral("; ")).toStdString());
    std::fprintf(stderr,
                 "lunafer: the window could not be created: %s. Start it from a desktop session, or under "
                 "xvfb-run.\n",
                 shown.c_str());
    std::fflush(stderr);
    std::_Exit(fatalExitCode);
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& fatal) {
    bool warned = false;
    {
        const std::lock_guard lock(heldLock);
        if (type != QtFatalMsg) {
            held.append({type, context.file, context.function, context.category, context.line, fatal});
            return;
        }
        // The warnings before it say what went wrong; after a warning the fatal message only says
        // that no platform started, and advises to reinstall.
        warned = std::any_of(held.begin(), held.end(), [](const HeldMessage& message) {
            return message.type != QtDebugMsg && message.type != QtInfoMsg;
        });
    }
    Refuse(warned ? QString() : Reason(fatal.section(QStringLiteral(". "), 0, 0)));
}

}  // namespace

QtFatalExit::QtFatalExit(int exitCode) {
    fatalExitCode = exitCode;
    {
        const std::lock_guard lock(heldLock);
        held.clear();
    }
    previous = qInstallMessageHandler(Handle);  // Qt gives its default handler when none was set
}

void QtFatalExit::Refuse(const QString& what) {
    lunafer::app::Refuse(what);
}

QtFatalExit::~QtFatalExit() {
    qInstallMessageHandler(previous);
    QList<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages = std::exchange(held, {});
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.isNull() ? nullptr : message.category.constData());
        previous(message.type, context, message.text);
    }
}

}  // namespace lunafer::app
