#include "app/cli/stdio_console.h"

#include <cstdio>

#include "app/cli/terminal.h"

namespace lunafer::cli {

StdioConsole::StdioConsole() : terminal_(StdoutIsTerminal()) {}

void StdioConsole::Out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void StdioConsole::Err(std::string_view text) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace lunafer::cli
