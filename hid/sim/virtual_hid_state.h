#pragma once

#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hid/hid_device.h"
#include "hid/sim/virtual_hid_system.h"
#include "hid/sim/written_reports.h"

namespace lunafer::sim {

// What the virtual HID system and the devices it hands out share; devices keep it alive.
struct VirtualHidSystem::State {
    struct Interface {
        std::string path;
        bool answers = false;  // a dongle; other interfaces take writes and stay silent
        VirtualDongle dongle;
        bool plugged = true;
        OpenError openError = OpenError::None;
        FaultPlan faults;
        WrittenReports writes;
        int opens = 0;
    };
    struct PendingReply {
        VirtualDongle::QueuedReply reply;
        std::int64_t readyAtMs = 0;
    };
    // One open device: like a kernel file handle it queues only the reports that arrive after its open.
    struct Handle {
        InterfaceId id = 0;
        bool broken = false;
        std::deque<PendingReply> replies;
    };

    InterfaceId Add(std::string path, bool answers, FirmwareConfig firmware) {
        Interface& iface = interfaces.emplace_back();
        iface.path = std::move(path);
        iface.answers = answers;
        iface.dongle = VirtualDongle(std::move(firmware));
        return static_cast<InterfaceId>(interfaces.size() - 1);
    }

    void Notify(DeviceChange event) const {
        // A copy, so a listener may replace itself.
        if (const auto copy = listener) {
            copy(event);
        }
    }

    // Removes the interface and breaks every device open on it.
    void Unplug(InterfaceId id) {
        Interface& iface = At(id);
        if (!iface.plugged) {
            return;
        }
        iface.plugged = false;
        for (auto& [key, handle] : handles) {
            if (handle.id == id) {
                handle.broken = true;
                handle.replies.clear();
            }
        }
        Notify(DeviceChange::Removal);
    }

    Interface& At(InterfaceId id) {
        assert(id >= 0 && static_cast<std::size_t>(id) < interfaces.size());
        return interfaces[static_cast<std::size_t>(id)];
    }

    std::deque<Interface> interfaces;  // a deque keeps dongle() references valid as interfaces are added
    std::map<int, Handle> handles;
    int nextHandle = 0;
    std::int64_t nowMs = 0;
    bool alive = true;
    bool listingFails = false;
    std::function<void(DeviceChange)> listener;
};

// A device on an open handle `key` of `state`.
std::unique_ptr<HidDevice> MakeVirtualHidDevice(std::shared_ptr<VirtualHidSystem::State> state, int key);

}  // namespace lunafer::sim
