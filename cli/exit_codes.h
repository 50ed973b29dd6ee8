#pragma once

namespace lunafer::cli {

// The documented exit codes of lunaferctl (see --help and the README); scripts rely on them.
enum class ExitCode : int {
    Ok = 0,
    DeviceError = 1,    // listing or I/O failed, or the dongle was pulled out mid-command
    Usage = 2,          // bad arguments
    NoDongle = 3,       // no dongle present, or none at the --device path
    Permission = 4,     // the dongle's node may not be opened by this user
    Unsupported = 5,    // the dongle's firmware does not offer what was asked
    TimedOut = 6,       // no reply within the bound, or pairing did not end in time
    PairingFailed = 7,  // the dongle reported a failed pairing
    LogFailed = 8,      // the station's log could not be written
    Interrupted = 130,  // pairing stopped by Ctrl+C
};

constexpr int ToInt(ExitCode code) {
    return static_cast<int>(code);
}

}  // namespace lunafer::cli
