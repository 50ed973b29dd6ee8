#pragma once

#include <optional>
#include <span>
#include <string>

namespace lunafer::win32 {

// Lunafer.exe's few options: --record FILE, --replay FILE, --replay-speed N, --verbose.
struct WindowOptions {
    std::optional<std::wstring> recordFile;
    std::optional<std::wstring> replayFile;
    double replaySpeed = 1.0;
    bool verbose = false;  // every layer's debug lines on the debugger output and standard error
    std::wstring error;    // what is wrong with the command line, and the usage; empty when nothing
};

// Reads the arguments after the program's name. Portable: no platform header.
WindowOptions ParseWindowOptions(std::span<const std::wstring> arguments);

}  // namespace lunafer::win32
