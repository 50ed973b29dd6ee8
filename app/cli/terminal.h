#pragma once

// The few things about the terminal and Ctrl+C that differ between platforms.
namespace lunafer::cli {

bool StdoutIsTerminal();
// From now on Ctrl+C only raises the flag below; a second Ctrl+C ends the program at once.
void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace lunafer::cli
