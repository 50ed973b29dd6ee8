#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The few things about the terminal and Ctrl+C that differ between platforms.
namespace lunafer::cli {

enum class Stream { Out, Err };

// True when standard output is a terminal on which a line may be rewritten in place. On a
// Windows console this turns on its escape-sequence processing, and is false when it cannot.
bool PrepareTerminal();
// Writes UTF-8 text at once: to a Windows console as UTF-16; to anything else as the bytes. A
// stream that fails a write takes nothing more, nor (on POSIX) one that, once Ctrl+C or SIGTERM
// came, takes no byte for a second: a pipe nobody reads never holds the program's end.
void WriteText(Stream stream, std::string_view utf8);
// What a stream did not take: how many lines were left out of it (a line cut short counts), and why.
struct LostText {
    std::size_t lines = 0;
    std::string why;
};
std::optional<LostText> TextNotWritten(Stream stream);
// From now on Ctrl+C only raises the flag below; a second Ctrl+C ends the program at once.
void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace lunafer::cli
