#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hid/sim/virtual_hid_system.h"
#include "tests/dialog/fake_window_host.h"
#include "tests/support/old_firmware.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {

inline constexpr std::string_view kOldFirmwareText = sim::OLD_FIRMWARE_INFO_TEXT1;

// The real dialog on a fake window, with virtual dongles behind the HID ports.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() { host.Attach(&dlg); }

    void Start() { ASSERT_TRUE(dlg.OnInitDialog()); }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            dlg.OnTimer(POLL_TIMER_ID);
        }
    }
    void Arrival() { EXPECT_TRUE(dlg.OnDeviceChange(DeviceChange::Arrival)); }
    void RemoveComplete() { EXPECT_TRUE(dlg.OnDeviceChange(DeviceChange::Removal)); }
    void Unplug(sim::VirtualHidSystem::InterfaceId id) {
        hid.Unplug(id);
        RemoveComplete();
    }
    void Plug(sim::VirtualHidSystem::InterfaceId id) {
        hid.Plug(id);
        Arrival();
    }
    std::size_t WritesOf(sim::VirtualHidSystem::InterfaceId id) const { return hid.writes(id).count(); }
    std::string Text(int id) { return host.Text(id); }
    std::optional<ColorRef> Colour(int id) { return host.Colour(id); }

    // The six pairing texts, dongle first: state, PAR_1, PAR_2; then the keyboard's.
    std::vector<std::string> PairingTexts() {
        return {Text(IDC_DONGLE_STATE),   Text(IDC_DONGLE_PAR1),   Text(IDC_DONGLE_PAR2),
                Text(IDC_KEYBOARD_STATE), Text(IDC_KEYBOARD_PAR1), Text(IDC_KEYBOARD_PAR2)};
    }

    // dlg is built from host and hid, so it stays declared after them.
    sim::VirtualHidSystem hid;
    FakeWindowHost host;
    CLunaferDlg dlg{host, hid};
};

}  // namespace lunafer::testing
