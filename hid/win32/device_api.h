#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hid/hid_system.h"

namespace lunafer::win32 {

// The detail record of one interface is read into a buffer of this many bytes; a longer path
// does not fit, and its index is skipped.
inline constexpr std::size_t DETAIL_BUFFER_BYTES = 1024;

// One device information set of the present HID interfaces (SetupDiGetClassDevs); destroying
// the object destroys the set.
class InterfaceSet {
public:
    virtual ~InterfaceSet() = default;
    // SetupDiEnumDeviceInfo: true while the set has an element `index`.
    virtual bool HasElement(std::uint32_t index) = 0;
    // SetupDiEnumDeviceInterfaces over the whole set, then SetupDiGetDeviceInterfaceDetail into
    // a buffer of `detailBufferBytes`: the path of the index-th HID interface, UTF-8; nullopt when
    // either query fails.
    virtual std::optional<std::string> InterfacePath(std::uint32_t index, std::size_t detailBufferBytes) = 0;
};

// The SetupAPI and file calls that finding and opening the dongle make, so the walk over them
// can be tested without Windows.
class DeviceApi {
public:
    virtual ~DeviceApi() = default;
    // The present devices that expose the HID interface class; null when the set cannot be had.
    virtual std::unique_ptr<InterfaceSet> PresentHidInterfaces() = 0;
    // Opens a path for shared reading and writing with overlapped I/O.
    virtual OpenResult OpenInterface(const std::string& path) = 0;
};

}  // namespace lunafer::win32
