#include "hid/sim/virtual_hid_system.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hid/sim/virtual_hid_state.h"

namespace lunafer::sim {
namespace {

using State = VirtualHidSystem::State;

void Notify(const State& state, DeviceChange event) {
    state.Notify(event);
}

}  // namespace

std::string VirtualInterfacePath(std::string_view hardwareIds, int serial) {
#ifdef _WIN32
    char instance[16];
    std::snprintf(instance, sizeof instance, "%04x", static_cast<unsigned>(serial) & 0xFFFFU);
    std::string path = "\\\\?\\hid#";
    path.append(hardwareIds);
    path.append("#sim&1&");
    path.append(instance);
    path.append("#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    return path;
#else
    // As the hidraw adapter forms its paths: the node, '#', the ids.
    std::string path = "/dev/hidraw-sim" + std::to_string(serial) + "#";
    path.append(hardwareIds);
    return path;
#endif
}

std::string VirtualDonglePath(int serial) {
    return VirtualInterfacePath("vid_1fc9&pid_e8d8&mi_02", serial);
}

VirtualHidSystem::VirtualHidSystem() : state_(std::make_shared<State>()) {}

VirtualHidSystem::~VirtualHidSystem() {
    // Devices may outlive us: they hold the state and fail from now on.
    state_->alive = false;
    state_->listener = nullptr;
}

VirtualHidSystem::InterfaceId VirtualHidSystem::AddDongle(FirmwareConfig config, std::string path) {
    return state_->Add(std::move(path), true, std::move(config));
}

VirtualHidSystem::InterfaceId VirtualHidSystem::AddForeignInterface(std::string path) {
    return state_->Add(std::move(path), false, {});
}

void VirtualHidSystem::Unplug(InterfaceId id) {
    state_->Unplug(id);
}

void VirtualHidSystem::Plug(InterfaceId id) {
    State::Interface& iface = state_->At(id);
    if (iface.plugged) {
        return;
    }
    iface.plugged = true;
    Notify(*state_, DeviceChange::Arrival);
}

bool VirtualHidSystem::IsPlugged(InterfaceId id) const {
    return state_->At(id).plugged;
}

void VirtualHidSystem::SetPlugListener(std::function<void(DeviceChange)> listener) {
    state_->listener = std::move(listener);
}

void VirtualHidSystem::SetListingFails(bool fails) {
    state_->listingFails = fails;
}

void VirtualHidSystem::SetOpenError(InterfaceId id, OpenError error) {
    state_->At(id).openError = error;
}

VirtualDongle& VirtualHidSystem::dongle(InterfaceId id) {
    return state_->At(id).dongle;
}

FaultPlan& VirtualHidSystem::faults(InterfaceId id) {
    return state_->At(id).faults;
}

const WrittenReports& VirtualHidSystem::writes(InterfaceId id) const {
    return state_->At(id).writes;
}

int VirtualHidSystem::openDeviceCount() const {
    return static_cast<int>(state_->handles.size());
}

int VirtualHidSystem::opensOf(InterfaceId id) const {
    return state_->At(id).opens;
}

std::int64_t VirtualHidSystem::nowMs() const {
    return state_->nowMs;
}

std::optional<std::vector<std::string>> VirtualHidSystem::ListInterfacePaths() {
    if (state_->listingFails) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const State::Interface& iface : state_->interfaces) {
        if (iface.plugged) {
            paths.push_back(iface.path);
        }
    }
    return paths;
}

OpenResult VirtualHidSystem::Open(const std::string& path) {
    const auto& interfaces = state_->interfaces;
    const auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&](const State::Interface& iface) { return iface.plugged && iface.path == path; });
    if (found == interfaces.end()) {
        return {nullptr, OpenError::NotFound};
    }
    const auto id = static_cast<InterfaceId>(found - interfaces.begin());
    State::Interface& iface = state_->At(id);
    if (iface.openError != OpenError::None) {
        return {nullptr, iface.openError};
    }
    ++iface.opens;
    const int key = state_->nextHandle++;
    state_->handles.emplace(key, State::Handle{id, false, {}});
    return {MakeVirtualHidDevice(state_, key), OpenError::None};
}

VirtualHidSystem::InterfaceId PopulateScenario(VirtualHidSystem& system, const Scenario& scenario) {
    if (scenario.withForeignInterfaces) {
        system.AddForeignInterface(VirtualInterfacePath("vid_046d&pid_c077", FIRST_FOREIGN_SERIAL));  // a mouse
        system.AddForeignInterface(
            VirtualInterfacePath("vid_046d&pid_c52b&mi_02", FIRST_FOREIGN_SERIAL + 1));  // another vendor's mi_02
        system.AddForeignInterface(
            VirtualInterfacePath("vid_1fc9&pid_e8d8&mi_00", FIRST_FOREIGN_SERIAL + 2));  // the dongle's keyboard
    }
    const VirtualHidSystem::InterfaceId dongle = system.AddDongle(scenario.firmware, VirtualDonglePath());
    if (scenario.withForeignInterfaces) {
        system.AddForeignInterface(
            VirtualInterfacePath("vid_1fc9&pid_e8d8&mi_01", FIRST_FOREIGN_SERIAL + 3));  // its media keys
    }
    return dongle;
}

}  // namespace lunafer::sim
