#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "cli/platform/terminal.h"

namespace lunafer::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call blocked in the system (opening a FIFO nobody reads) returns EINTR, so
    // the program sees the flag; a restarted call would block on as if nothing came.
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
}

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = 1;
    // The next Ctrl+C or SIGTERM ends the program at once.
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
}

}  // namespace

bool PrepareTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void WriteText(Stream stream, std::string_view utf8) {
    std::FILE* file = stream == Stream::Out ? stdout : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
}

void InstallInterruptHandler() {
    // SIGTERM (timeout, kill, a service manager) ends the program as Ctrl+C does.
    Handle(SIGINT, OnInterrupt);
    Handle(SIGTERM, OnInterrupt);
}

bool InterruptRequested() {
    return interrupted != 0;
}

}  // namespace lunafer::cli
