#include "app/cli/machine.h"

namespace lunafer::cli {

std::unique_ptr<HidSystem> MakeMachineHid() {
    return nullptr;
}

std::unique_ptr<DeviceEvents> MakeMachineEvents() {
    return nullptr;
}

}  // namespace lunafer::cli
