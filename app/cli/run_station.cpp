#include "app/cli/run_station.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <variant>

#include "app/cli/platform_device_events.h"
#include "app/cli/platform_hid.h"
#include "app/cli/platform_log_file.h"
#include "app/cli/system_clock.h"
#include "cli/serialized_hid_system.h"
#include "cli/simulated_arrivals.h"
#include "cli/simulated_machine.h"
#include "cli/station.h"
#include "ui/shown_argument.h"

namespace lunafer::cli {
namespace {

std::int64_t UnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int Station(const Options& options, Console& console, LogFile* log, HidSystem& hid, DeviceEventSource& events,
            Clock& clock) {
    ThreadedRunner runner(clock);  // destroyed first: no thread outlives what it uses
    StationSetup setup{hid, clock, console, events, runner, log, UnixMs};
    return RunStation(options, setup);
}

}  // namespace

int RunStationCommand(const Options& options, Console& console) {
    std::unique_ptr<LogFile> log;
    if (options.logPath) {
        auto opened = OpenLogFile(*options.logPath);
        if (const auto* error = std::get_if<std::string>(&opened)) {
            console.Err("lunaferctl: Cannot open the log " + ShownArgument(*options.logPath) + ": " + *error +
                        ". Give a --log file that may be written, then start the station again.\n");
            return ToInt(ExitCode::LogFailed);
        }
        OpenedLog& openedLog = std::get<OpenedLog>(opened);
        log = std::move(openedLog.file);
        if (openedLog.movedUnendedLine) {
            console.Err(UnendedLineNotice(*options.logPath));
        }
    }
    SystemClock clock;
    std::mutex hidMutex;
    if (options.simulate) {
        SimulatedMachine machine(options.sim);
        SerializedHidSystem hid(machine, hidMutex, true);
        SimulatedArrivals events(machine, clock, hidMutex);
        return Station(options, console, log.get(), hid, events, clock);
    }
    const std::unique_ptr<HidSystem> platform = MakePlatformHidSystem();
    if (!platform) {
        console.Err(
            "lunaferctl: No device access on this platform build: it was built without a HID adapter. "
            "Use --simulate to try the virtual dongle.\n");
        return ToInt(ExitCode::DeviceError);
    }
    SerializedHidSystem hid(*platform, hidMutex, false);
    const std::unique_ptr<DeviceEventSource> events = MakePlatformDeviceEvents();
    return Station(options, console, log.get(), hid, *events, clock);
}

}  // namespace lunafer::cli
