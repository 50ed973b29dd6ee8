#include <unistd.h>

#include <csignal>

#include "app/cli/terminal.h"

namespace lunafer::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

bool StdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void InstallInterruptHandler() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool InterruptRequested() {
    return interrupted != 0;
}

}  // namespace lunafer::cli
