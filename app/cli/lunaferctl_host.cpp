#include "app/cli/lunaferctl_host.h"

#include "app/cli/machine.h"
#include "text/shown_text.h"

namespace lunafer::cli {

stack::Plan PlanOf(const Options& options) {
    stack::Plan plan;
    plan.program = "lunaferctl";
    plan.source = options.replayFile ? stack::Source::Replay
                  : options.simulate ? stack::Source::Virtual
                                     : stack::Source::Machine;
    if (options.recordFile) {
        plan.recordFile = *options.recordFile;
    }
    if (options.replayFile) {
        plan.replayFile = *options.replayFile;
        plan.shownReplayFile = ShownArgument(*options.replayFile);
        plan.replaySpeed = options.replaySpeed;
    }
    if (options.command == Command::Station) {
        plan.dongles = record::ReplaySession::Kind::SeveralDongles;
    }
    return plan;
}

int SayFailure(Console& console, const stack::HidStack::Failure& failure) {
    console.Err("lunaferctl: " + failure.text + "\n");
    return ToInt(failure.kind == stack::HidStack::Failure::Kind::NoDeviceAccess ? ExitCode::DeviceError
                                                                                : ExitCode::Usage);
}

std::unique_ptr<HidSystem> LunaferctlHost::MakeMachineHid() {
    return cli::MakeMachineHid();
}

std::unique_ptr<HidSystem> LunaferctlHost::MakeVirtualHid() {
    auto machine = std::make_unique<sim::SimulatedMachine>(options_.sim);
    machine_ = machine.get();
    return machine;
}

}  // namespace lunafer::cli
