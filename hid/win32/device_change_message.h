#pragma once

#include <cstdint>

#include "hid/device_change.h"

namespace lunafer::win32 {

// WM_DEVICECHANGE's event types that concern the dongle (DBT_DEVICEARRIVAL and
// DBT_DEVICEREMOVECOMPLETE); portable, so the rule is tested everywhere.
inline constexpr std::uintptr_t DEVICE_ARRIVAL_EVENT = 0x8000;
inline constexpr std::uintptr_t DEVICE_REMOVE_COMPLETE_EVENT = 0x8004;

// The change a WM_DEVICECHANGE message tells; None for every other event type.
constexpr DeviceChange DeviceChangeOfMessage(std::uintptr_t eventType) {
    switch (eventType) {
        case DEVICE_ARRIVAL_EVENT:
            return DeviceChange::Arrival;
        case DEVICE_REMOVE_COMPLETE_EVENT:
            return DeviceChange::Removal;
        default:
            return DeviceChange::None;
    }
}

// The event type a posted WM_DEVICECHANGE-like message carries for `change` (Arrival or Removal).
constexpr std::uintptr_t MessageOfDeviceChange(DeviceChange change) {
    return change == DeviceChange::Arrival ? DEVICE_ARRIVAL_EVENT : DEVICE_REMOVE_COMPLETE_EVENT;
}

}  // namespace lunafer::win32
