#pragma once

#include <QString>
#include <QStringList>

namespace lunafer::app {

enum class Mode { Run, Simulate, Help, Version, Error };

struct CommandLine {
    Mode mode = Mode::Run;
    QString text;  // what --help, --version or a wrong argument prints
};

// Reads the program's arguments (the first is the program's name).
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace lunafer::app
