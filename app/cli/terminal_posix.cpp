#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "app/cli/terminal.h"

namespace lunafer::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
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
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool InterruptRequested() {
    return interrupted != 0;
}

}  // namespace lunafer::cli
