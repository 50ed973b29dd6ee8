#include "cli/platform/stdio_console.h"

#include <cstdio>

#include "cli/platform/terminal.h"

namespace lunafer::cli {

StdioConsole::StdioConsole() : terminal_(PrepareTerminal()) {}

void StdioConsole::Out(std::string_view text) {
    WriteText(Stream::Out, text);
}

void StdioConsole::Err(std::string_view text) {
    std::fflush(stdout);
    WriteText(Stream::Err, text);
}

}  // namespace lunafer::cli
