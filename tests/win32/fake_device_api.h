#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "hid/sim/virtual_hid_system.h"
#include "hid/win32/device_api.h"

namespace lunafer::testing {

// A device information set as SetupAPI shows it: `elements` devices, and the HID interfaces of
// the whole set in order. Queries for the listed indexes fail.
struct FakeSet {
    std::uint32_t elements = 0;
    std::vector<std::string> interfaces;
    std::set<std::uint32_t> failingInterfaceQueries;
    std::set<std::uint32_t> failingDetailQueries;
};

// DeviceApi over a FakeSet; opening hands out the virtual system's devices unless refused.
class FakeDeviceApi final : public win32::DeviceApi {
public:
    FakeSet set;
    bool setUnavailable = false;
    std::map<std::string, OpenError> refusedOpens;
    sim::VirtualHidSystem devices;

    std::vector<std::uint32_t> interfaceQueries;  // every index asked for
    std::vector<std::size_t> detailBufferSizes;
    std::vector<std::string> openAttempts;
    int setsMade = 0;
    int setsDestroyed = 0;

    std::unique_ptr<win32::InterfaceSet> PresentHidInterfaces() override {
        if (setUnavailable) {
            return nullptr;
        }
        ++setsMade;
        return std::make_unique<Set>(*this);
    }

    OpenResult OpenInterface(const std::string& path) override {
        openAttempts.push_back(path);
        if (auto refused = refusedOpens.find(path); refused != refusedOpens.end()) {
            return {nullptr, refused->second};
        }
        return devices.Open(path);
    }

private:
    class Set final : public win32::InterfaceSet {
    public:
        explicit Set(FakeDeviceApi& api) : api_(api) {}
        ~Set() override { ++api_.setsDestroyed; }
        bool HasElement(std::uint32_t index) override { return index < api_.set.elements; }
        std::optional<std::string> InterfacePath(std::uint32_t index, std::size_t detailBufferBytes) override {
            api_.interfaceQueries.push_back(index);
            if (index >= api_.set.interfaces.size() || api_.set.failingInterfaceQueries.contains(index)) {
                return std::nullopt;
            }
            api_.detailBufferSizes.push_back(detailBufferBytes);
            if (api_.set.failingDetailQueries.contains(index)) {
                return std::nullopt;
            }
            return api_.set.interfaces[index];
        }

    private:
        FakeDeviceApi& api_;
    };
};

}  // namespace lunafer::testing
