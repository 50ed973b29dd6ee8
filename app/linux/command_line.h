#pragma once

#include <QString>
#include <QStringList>

namespace lunafer::app {

enum class Mode { Run, Simulate, Help, Version, Error };

struct CommandLine {
    CommandLine(Mode mode_ = Mode::Run, QString text_ = {}) : mode(mode_), text(std::move(text_)) {}  // NOLINT

    Mode mode = Mode::Run;
    QString text;              // what --help, --version or a wrong argument prints
    bool verbose = false;      // --verbose: the dialog's debug lines on standard error
    QString recordFile;        // --record: the dongle's conversation goes to this file
    QString replayFile;        // --replay: the dongle's side comes from this recording
    double replaySpeed = 1.0;  // --replay-speed: 0 no waits, 1 the recorded ones
};

// Reads the program's own options from the arguments QApplication left after taking Qt's own
// (-platform, -style, ...); the first is the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace lunafer::app
