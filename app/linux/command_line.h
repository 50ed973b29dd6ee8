#pragma once

#include <QString>
#include <QStringList>

namespace lunafer::app {

enum class Mode { Run, Simulate, Help, Version, Error };

struct CommandLine {
    Mode mode = Mode::Run;
    QString text;          // what --help, --version or a wrong argument prints
    bool verbose = false;  // --verbose: the dialog's debug lines on standard error
};

// Reads the program's own options from the arguments QApplication left after taking Qt's own
// (-platform, -style, ...); the first is the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace lunafer::app
