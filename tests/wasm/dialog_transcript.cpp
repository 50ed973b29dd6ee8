// Runs the real dialog on the virtual dongle through one scripted session and prints everything
// the window is asked to show, one line each. Built natively and in WebAssembly: the two
// transcripts must be the same, byte for byte (tests/wasm/compare_transcripts.cmake).
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "hid/sim/virtual_hid_system.h"
#include "tests/support/null_window_host.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"

namespace lunafer {
namespace {

void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char two[4];
    for (const char byte : bytes) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        out += two;
    }
    return out;
}

std::string Colour(const CLunaferDlg* dialog, int id) {
    const auto colour = dialog == nullptr ? std::nullopt : dialog->OnCtlColor(id);
    return colour ? std::to_string(*colour) : "none";
}

// Prints each text with the colour its repaint gets, each box, timer and debug line.
class TranscriptHost final : public testing::NullWindowHost {
public:
    class Control final : public DialogControl {
    public:
        Control(TranscriptHost& host, int id) : host_(host), id_(id) {}
        void SetWindowText(std::string_view utf8) override {
            Print("text " + std::to_string(id_) + " '" + std::string(utf8) + "' " + Colour(host_.dialog_, id_));
        }
        void SetDeviceText(const DeviceBytes& bytes) override {
            Print("device-text " + std::to_string(id_) + " " + Hex(bytes.view()) + " " + Colour(host_.dialog_, id_));
        }
        void Hide() override { Print("hide " + std::to_string(id_)); }

    private:
        TranscriptHost& host_;
        int id_;
    };

    void Attach(const CLunaferDlg* dialog) { dialog_ = dialog; }
    DialogControl* GetDlgItem(int id) override {
        controls_.try_emplace(id, *this, id);
        return &controls_.at(id);
    }
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override {
        Print("box '" + std::string(text) + "' '" + std::string(caption) + "' " +
              std::to_string(static_cast<unsigned>(icon)));
    }
    void SetTimer(unsigned id, unsigned intervalMs) override {
        Print("set-timer " + std::to_string(id) + " " + std::to_string(intervalMs));
    }
    void KillTimer(unsigned id) override { Print("kill-timer " + std::to_string(id)); }
    void OutputDebugLine(std::string_view line) override { Print("debug " + Hex(line)); }
    void Sleep(unsigned milliseconds) override { Print("sleep " + std::to_string(milliseconds)); }
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override {
        Print("menu " + std::to_string(commandId) + " '" + std::string(text) + "'");
    }

private:
    const CLunaferDlg* dialog_ = nullptr;
    std::map<int, Control> controls_;
};

void Ticks(CLunaferDlg& dialog, int count) {
    for (int i = 0; i < count; ++i) {
        dialog.OnTimer(POLL_TIMER_ID);
    }
}

void Session(const char* name, sim::FirmwareConfig firmware, void (*faults)(sim::FaultPlan&)) {
    Print(std::string("== ") + name);
    sim::VirtualHidSystem hid;
    const auto dongle = hid.AddDongle(std::move(firmware));
    hid.AddForeignInterface(sim::VirtualInterfacePath("vid_1fc9&pid_e8d8&mi_00", 11));
    if (faults != nullptr) {
        faults(hid.faults(dongle));
    }
    TranscriptHost host;
    CLunaferDlg dialog(host, hid);
    host.Attach(&dialog);
    dialog.OnInitDialog();
    Ticks(dialog, 3);
    dialog.OnBnClicked(IDC_ENTER_PAIRING);
    Ticks(dialog, 12);
    dialog.OnBnClicked(IDC_CHANGE_PAIR_ADDR);
    Ticks(dialog, 2);
    hid.Unplug(dongle);
    dialog.OnDeviceChange(DeviceChange::Removal);
    Ticks(dialog, 2);
    dialog.OnBnClicked(IDC_ENTER_PAIRING);
    hid.Plug(dongle);
    dialog.OnDeviceChange(DeviceChange::Arrival);
    Ticks(dialog, 2);
    dialog.OnSysCommand(IDM_ABOUTBOX, 0);
}

}  // namespace
}  // namespace lunafer

int main() {
    using namespace lunafer;
    sim::FirmwareConfig failing;
    failing.pairingOutcome = sim::PairingOutcome::Failure;
    failing.infoText2 = "\xe6\xb5\x8b\xe8\xaf\x95 <img src=x onerror=alert(1)> \xff";
    sim::FirmwareConfig old;
    old.infoText1 = std::string(sim::OLD_FIRMWARE_INFO_TEXT1);
    Session("current firmware", {}, nullptr);
    Session("failing pairing, hostile second text", failing, nullptr);
    Session("older firmware", old, nullptr);
    Session("id-0, short and stray replies", {}, [](sim::FaultPlan& plan) {
        plan.zeroIdReplies = 2;
        plan.shortReplies = 2;
        plan.strayRepliesBefore = 3;
    });
    Session("a dongle that stops answering", {}, [](sim::FaultPlan& plan) { plan.silent = true; });
    Session("writes that fail", {}, [](sim::FaultPlan& plan) { plan.failWrites = 3; });
    return 0;
}
