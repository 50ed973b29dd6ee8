#pragma once

class QString;

namespace lunafer::app {

// While one lives, Qt's messages are held back. A fatal one (a platform or display that cannot be
// opened, a window that cannot be made) ends the program with `exitCode` and one line on standard
// error: what Qt said went wrong, and what to do; not Qt's own lines nor its advice to reinstall.
// When it ends without one, the held messages go on, in order, to the handler that was there
// before. One at a time.
class QtFatalExit {
public:
    explicit QtFatalExit(int exitCode);
    ~QtFatalExit();
    // Ends the program as a fatal message would, with `what` as the last thing that went wrong.
    [[noreturn]] void Refuse(const QString& what);

    QtFatalExit(const QtFatalExit&) = delete;
    QtFatalExit& operator=(const QtFatalExit&) = delete;
};

}  // namespace lunafer::app
