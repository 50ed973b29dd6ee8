// The whole dialog on a window that checks every text and colour it is given, with HID interfaces
// whose replies, counts, failures and plugging come from the fuzzer's bytes.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzzed_hid.h"
#include "hid/win32/device_change_message.h"
#include "tests/support/null_window_host.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"
#include "ui/window_host.h"

using namespace lunafer;
using fuzz::Check;

namespace {

bool IsAddress(std::string_view text) {
    return text.size() == 14 && text.find_first_not_of("0123456789ABCDEF-") == std::string_view::npos;
}

bool IsStateText(std::string_view text) {
    return text == texts::DEFAULT || text == texts::PAIRING || text == texts::PAIRING_SUCCESSFUL ||
           text == texts::PAIRING_FAILED;
}

class CheckingHost;

class CheckingControl final : public DialogControl {
public:
    CheckingControl(CheckingHost& host, int id) : host_(host), id_(id) {}
    void SetWindowText(std::string_view utf8) override;
    void SetDeviceText(const DeviceBytes& bytes) override;
    void Hide() override {}
    std::string text;

private:
    CheckingHost& host_;
    int id_;
};

// The do-nothing window, but for what the fuzzer feeds or checks.
class CheckingHost final : public testing::NullWindowHost {
public:
    explicit CheckingHost(fuzz::FuzzInput& in) : in_(in) {
        for (int id : {IDC_CONN_STATUS, IDC_GET_HID_INFO, IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_DONGLE_STATE,
                       IDC_DONGLE_PAR1, IDC_DONGLE_PAR2, IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2}) {
            controls_.emplace(id, std::make_unique<CheckingControl>(*this, id));
        }
    }

    const CLunaferDlg* dialog = nullptr;
    std::function<void()> duringMessageBox;
    std::set<unsigned> timers;

    void CheckPaint(int id, std::string_view text, bool fromDevice) {
        switch (id) {
            case IDC_CONN_STATUS:
                Check(!fromDevice && (text == texts::CONNECTED || text == texts::DISCONNECTED));
                break;
            case IDC_INFO_LINE1:
            case IDC_INFO_LINE2:
                Check(fromDevice ? text.size() <= 50 && text.find('\0') == std::string_view::npos
                                 : text == texts::DEFAULT);
                break;
            case IDC_DONGLE_STATE:
            case IDC_KEYBOARD_STATE:
                Check(!fromDevice && IsStateText(text));
                break;
            default:
                Check(!fromDevice && (text == texts::DEFAULT || IsAddress(text)));
                break;
        }
        if (dialog != nullptr) {
            Check(dialog->DongleStateClass() >= 0 && dialog->DongleStateClass() <= 3);
            Check(dialog->KeyboardStateClass() >= 0 && dialog->KeyboardStateClass() <= 3);
            Check(dialog->OnCtlColor(id).has_value() || id == IDC_INFO_LINE1 || id == IDC_INFO_LINE2);
        }
    }
    const std::string& Text(int id) { return controls_.at(id)->text; }

    DialogControl* GetDlgItem(int id) override {
        auto found = controls_.find(id);
        return found == controls_.end() ? nullptr : found->second.get();
    }
    void ShowMessageBox(std::string_view, std::string_view, MessageIcon) override {
        if (duringMessageBox) {
            duringMessageBox();
        }
    }
    void SetTimer(unsigned id, unsigned) override { timers.insert(id); }
    void KillTimer(unsigned id) override { timers.erase(id); }
    bool RegisterDeviceNotification(DeviceInterfaceClass) override { return in_.Range(0, 15) != 0; }
    void RunAboutBox() override {
        if (duringMessageBox) {
            duringMessageBox();
        }
    }
    bool IsIconic() override { return in_.Bool(); }
    PixelSize ClientSize() override { return {in_.Range(-8, 200), in_.Range(-8, 200)}; }

private:
    fuzz::FuzzInput& in_;
    std::map<int, std::unique_ptr<CheckingControl>> controls_;
};

void CheckingControl::SetWindowText(std::string_view utf8) {
    text = utf8;
    host_.CheckPaint(id_, utf8, false);
}

void CheckingControl::SetDeviceText(const DeviceBytes& bytes) {
    text = bytes.view();
    host_.CheckPaint(id_, bytes.view(), true);
}

// The window as a whole, between two events.
void CheckConsistent(const CLunaferDlg& dlg, CheckingHost& host, const fuzz::FuzzedHidSystem& hid) {
    Check(hid.openDevices() == (dlg.IsDeviceOpen() ? 1 : 0));
    Check(dlg.IsConnected() == (host.Text(IDC_CONN_STATUS) == texts::CONNECTED));
    Check(dlg.IsDeviceOpen() == dlg.IsConnected());
    Check(host.timers.contains(POLL_TIMER_ID) == dlg.IsDeviceOpen());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    fuzz::FuzzedHidSystem hid(in);
    CheckingHost host(in);
    CLunaferDlg dlg(host, hid);
    host.dialog = &dlg;

    int depth = 0;
    std::function<void()> act = [&] {
        switch (in.Range(0, 9)) {
            case 0:
            case 1:
            case 2:
                dlg.OnTimer(in.Range(0, 3) == 0 ? 2 : POLL_TIMER_ID);
                break;
            case 3:
                hid.SetPlugged(static_cast<std::size_t>(in.Range(0, 2)), true);
                dlg.OnDeviceChange(DeviceChange::Arrival);
                break;
            case 4:
                hid.SetPlugged(static_cast<std::size_t>(in.Range(0, 2)), false);
                dlg.OnDeviceChange(DeviceChange::Removal);
                break;
            case 5:
                dlg.OnDeviceChange(win32::DeviceChangeOfMessage(in.Bool() ? 0x8001 : 0x0007));
                break;
            case 6:
                dlg.OnBnClicked(in.Bool() ? IDC_ENTER_PAIRING : IDC_CHANGE_PAIR_ADDR);
                break;
            case 7:
                dlg.OnBnClicked(IDC_GET_HID_INFO);
                break;
            case 8:
                dlg.OnSysCommand(static_cast<unsigned>(in.Range(0, 0x30)), 0);
                break;
            default:
                dlg.OnPaint();
                break;
        }
    };
    // A message box's own loop delivers a few more events, nested at most twice.
    host.duringMessageBox = [&] {
        if (depth >= 2) {
            return;
        }
        ++depth;
        for (int n = in.Range(0, 2); n > 0; --n) {
            act();
        }
        --depth;
    };

    dlg.OnInitDialog();
    CheckConsistent(dlg, host, hid);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        act();
        CheckConsistent(dlg, host, hid);
    }
    return 0;
}
