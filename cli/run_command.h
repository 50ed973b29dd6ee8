#pragma once

#include "cli/clock.h"
#include "cli/console.h"
#include "cli/dongle_link.h"
#include "cli/options.h"
#include "hid/hid_system.h"
#include "text/device_text.h"

namespace lunafer::cli {

// What a command runs against; the composition root picks each part.
struct Context {
    HidSystem& hid;
    Clock& clock;
    Console& console;
    DeviceTextRule deviceText = &Utf8OrLatin1;  // how the dongle's texts are read: the platform's rule
};

// Runs the command that `options` names and returns the process's exit code.
int RunCommand(const Options& options, Context& context);

}  // namespace lunafer::cli
