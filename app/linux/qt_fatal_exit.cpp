#include "app/linux/qt_fatal_exit.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace lunafer::app {
namespace {

QtMessageHandler previous = nullptr;
int fatalExitCode = 1;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr,
                 "lunafer: the window could not be created: %s\n"
                 "Start it from a desktop session, or under xvfb-run.\n",
                 message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(fatalExitCode);
}

}  // namespace

QtFatalExit::QtFatalExit(int exitCode) {
    fatalExitCode = exitCode;
    previous = qInstallMessageHandler(Handle);  // Qt gives its default handler when none was set
}

QtFatalExit::~QtFatalExit() {
    qInstallMessageHandler(previous);
}

}  // namespace lunafer::app
