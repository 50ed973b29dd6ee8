#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "app/cli/terminal.h"

namespace lunafer::cli {
namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    // A second Ctrl+C goes to the default handler, which ends the program.
    return interrupted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

bool StdoutIsTerminal() {
    return _isatty(_fileno(stdout)) != 0;
}

void InstallInterruptHandler() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool InterruptRequested() {
    return interrupted.load();
}

}  // namespace lunafer::cli
