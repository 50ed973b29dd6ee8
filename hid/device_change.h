#pragma once

namespace lunafer {

// A device came or went: what udev's monitor, the window's device notifications, the virtual
// dongles' plugging and a recording's `D:` lines all tell. None: nothing that concerns the dongle
// (another kind of event, or a wait that ended with no event).
enum class DeviceChange { None, Arrival, Removal };

// What a look at several changes has to answer: Arrival when any device came (the interfaces must
// be looked for), else Removal when any went, else None.
constexpr DeviceChange MergedChange(DeviceChange taken, DeviceChange next) {
    return next == DeviceChange::Arrival || taken == DeviceChange::None ? next : taken;
}

}  // namespace lunafer
