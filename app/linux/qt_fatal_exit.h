#pragma once

namespace lunafer::app {

// While one lives, a fatal message from Qt (a display or a window that cannot be made) ends the
// program with `exitCode` and a line that says what happened and what to do, instead of Qt's
// abort. Other messages go on to the handler that was there before. One at a time.
class QtFatalExit {
public:
    explicit QtFatalExit(int exitCode);
    ~QtFatalExit();
    QtFatalExit(const QtFatalExit&) = delete;
    QtFatalExit& operator=(const QtFatalExit&) = delete;
};

}  // namespace lunafer::app
