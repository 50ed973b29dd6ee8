#include "ui/lunafer_dlg.h"

#include <utility>

#include "hid/device_path.h"
#include "hid/interface_presence.h"
#include "hid/reply_wait.h"
#include "hid/report_link.h"
#include "protocol/info_reply.h"
#include "protocol/pairing_status.h"
#include "protocol/requests.h"
#include "ui/minimised_icon.h"
#include "ui/pairing_view.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer {
namespace {

void SetText(DialogControl* control, std::string_view utf8) {
    if (control != nullptr) {
        control->SetWindowText(utf8);
    }
}

void SetDeviceText(DialogControl* control, const DeviceBytes& bytes) {
    if (control != nullptr) {
        control->SetDeviceText(bytes);
    }
}

}  // namespace

CLunaferDlg::CLunaferDlg(WindowHost& host, HidSystem& hid)
    : m_host(host), m_hid(hid), m_hIcon(IDR_MAINFRAME), m_strVid(WANTED_VID), m_strPid(WANTED_PID) {}

CLunaferDlg::~CLunaferDlg() = default;

bool CLunaferDlg::OnInitDialog() {
    AddAboutMenuEntry();

    m_host.SetIcon(IconSize::Big);
    m_host.SetIcon(IconSize::Small);

    if (DialogControl* button = m_host.GetDlgItem(IDC_GET_HID_INFO)) {
        button->Hide();
    }

    m_fontStatus = PointFont{texts::STATUS_FONT_TENTHS_OF_POINT, texts::STATUS_FONT_FACE};
    m_host.SetControlFont(IDC_CONN_STATUS, *m_fontStatus);

    m_pStatusText = m_host.GetDlgItem(IDC_CONN_STATUS);
    SetText(m_pStatusText, texts::DISCONNECTED);
    const std::pair<DialogControl**, int> defaults[] = {
        {&m_pInfoLine1, IDC_INFO_LINE1},       {&m_pInfoLine2, IDC_INFO_LINE2},
        {&m_pDongleState, IDC_DONGLE_STATE},   {&m_pDonglePar1, IDC_DONGLE_PAR1},
        {&m_pDonglePar2, IDC_DONGLE_PAR2},     {&m_pKeyboardState, IDC_KEYBOARD_STATE},
        {&m_pKeyboardPar1, IDC_KEYBOARD_PAR1}, {&m_pKeyboardPar2, IDC_KEYBOARD_PAR2},
    };
    for (const auto& [field, id] : defaults) {
        *field = m_host.GetDlgItem(id);
        SetText(*field, texts::DEFAULT);
    }

    m_host.RemoveThickFrame();
    RegisterHotplugMonitor();
    ConnectHid(m_strVid, m_strPid);
    return true;
}

void CLunaferDlg::AddAboutMenuEntry() {
    if (!m_host.HasSystemMenu() || texts::ABOUT_MENU_ENTRY.empty()) {
        return;
    }
    m_host.AppendSystemMenuSeparator();
    m_host.AppendSystemMenuItem(IDM_ABOUTBOX, texts::ABOUT_MENU_ENTRY);
}

void CLunaferDlg::OnSysCommand(unsigned commandId, std::intptr_t parameter) {
    if ((commandId & 0xFFF0u) == IDM_ABOUTBOX) {
        m_host.RunAboutBox();
    } else {
        m_host.DefaultSysCommand(commandId, parameter);
    }
}

void CLunaferDlg::OnPaint() {
    if (!m_host.IsIconic()) {
        m_host.DefaultPaint();
        return;
    }
    const PixelSize icon = m_host.LargeIconSize();
    const PixelSize client = m_host.ClientSize();
    const PixelPoint at = MinimisedIconPosition(client.width, client.height, icon.width, icon.height);
    m_host.PaintMinimisedIcon(at.x, at.y);
}

std::optional<ColorRef> CLunaferDlg::OnCtlColor(int controlId) const {
    return ControlTextColour(controlId, m_bConnected, static_cast<int>(m_nDongleState),
                             static_cast<int>(m_nKeyboardState));
}

bool CLunaferDlg::OnBnClicked(int controlId) {
    switch (controlId) {
        case IDC_GET_HID_INFO:
            OnBnClickedGetHidInfo();
            return true;
        case IDC_ENTER_PAIRING:
            OnBnClickedEnterPairing();
            return true;
        case IDC_CHANGE_PAIR_ADDR:
            OnBnClickedChangePairAddr();
            return true;
        default:
            return false;
    }
}

// ---- Discovery and connection ----

void CLunaferDlg::ConnectHid(std::string vid, std::string pid) {
    m_host.OutputDebugLine(texts::DEBUG_CONNECT_HID);
    CloseDevice();

    const auto paths = m_hid.ListInterfacePaths();
    if (!paths) {
        m_host.ShowMessageBox(texts::DEVICE_LIST_FAILED, texts::CAPTION_TIP_ZH, MessageIcon::Error);
    } else {
        for (const std::string& path : *paths) {
            if (!MatchDevicePath(path, vid, pid)) {
                continue;
            }
            OpenResult opened = m_hid.Open(path);
            if (!opened.device) {
                continue;
            }
            m_hDevice = std::move(opened.device);
            m_strDevicePath = path;
            EnterConnectedState();
            break;
        }
    }
    // Nothing open (or the link was lost while a message box was up): the window must not go
    // on saying "Connected".
    if (!m_hDevice) {
        ShowDisconnected();
        m_host.KillTimer(POLL_TIMER_ID);
    }
}

void CLunaferDlg::EnterConnectedState() {
    const unsigned generation = m_linkGeneration;
    m_bConnected = true;
    SetText(m_pStatusText, texts::CONNECTED);
    OnBnClickedGetHidInfo();
    // A nested event may have replaced or dropped the link while a message box was open; the
    // connection that replaced it has started its own timer.
    if (m_linkGeneration != generation || !m_hDevice) {
        return;
    }
    m_host.SetTimer(POLL_TIMER_ID, POLL_INTERVAL_MS);
}

void CLunaferDlg::CloseDevice() {
    m_hDevice.reset();
    m_strDevicePath.clear();
    ++m_linkGeneration;
}

void CLunaferDlg::ShowDisconnected() {
    m_bConnected = false;
    SetText(m_pStatusText, texts::DISCONNECTED);
    SetText(m_pInfoLine1, texts::DEFAULT);
    SetText(m_pInfoLine2, texts::DEFAULT);
}

// ---- Hot-plug ----

void CLunaferDlg::RegisterHotplugMonitor() {
    for (DeviceInterfaceClass deviceClass : {DeviceInterfaceClass::UsbDevice, DeviceInterfaceClass::Disk}) {
        if (!m_host.RegisterDeviceNotification(deviceClass)) {
            m_host.ShowMessageBox(texts::HOTPLUG_REGISTRATION_FAILED, texts::CAPTION_TIP, MessageIcon::Error);
        }
    }
}

bool CLunaferDlg::OnDeviceChange(DeviceChange change) {
    if (change == DeviceChange::Arrival) {
        OnHidArrival();
    } else if (change == DeviceChange::Removal) {
        OnRemoveComplete();
    }
    return true;
}

void CLunaferDlg::OnHidArrival() {
    m_host.OutputDebugLine(texts::DEBUG_ARRIVAL);
    m_host.Sleep(ARRIVAL_SETTLE_MS);
    ConnectHid(m_strVid, m_strPid);
}

void CLunaferDlg::OnRemoveComplete() {
    m_host.OutputDebugLine(texts::DEBUG_REMOVE_COMPLETE);
    // Another device went away while the dongle is still there: keep the working link.
    if (m_hDevice && IsInterfaceListed(m_hid, m_strDevicePath)) {
        return;
    }
    ShowDisconnected();
    if (m_hDevice) {
        m_host.KillTimer(POLL_TIMER_ID);
    }
    CloseDevice();
}

// ---- Report exchange ----

int CLunaferDlg::ReadInputReport(HidReport& destination, int timeoutMs) {
    if (!m_hDevice) {
        return -1;
    }
    return lunafer::ReadInputReport(*m_hDevice, m_inReport, destination, timeoutMs);
}

// ---- Information query ----

void CLunaferDlg::OnBnClickedGetHidInfo() {
    m_host.OutputDebugLine(texts::DEBUG_GET_HID_INFO);
    if (!m_hDevice) {
        m_host.ShowMessageBox(texts::DEVICE_NOT_CONNECTED, texts::CAPTION_TIP, MessageIcon::Warning);
        return;
    }
    SetText(m_pInfoLine1, texts::DEFAULT);
    SetText(m_pInfoLine2, texts::DEFAULT);

    // A poll tick delivered while the query's message box is open must not read its replies.
    const std::optional<unsigned> outerQueryLink = std::exchange(m_infoQueryLink, m_linkGeneration);
    QueryInfo();
    m_infoQueryLink = outerQueryLink;
}

void CLunaferDlg::QueryInfo() {
    const unsigned generation = m_linkGeneration;
    if (!WriteOutputReport(*m_hDevice, BuildGetInfoRequest())) {
        m_host.ShowMessageBox(texts::INFO_WRITE_FAILED, texts::CAPTION_TIP_ZH, MessageIcon::Warning);
        // While the box was open the link may have been dropped or replaced; its replies are
        // not ours to read then.
        if (m_linkGeneration != generation || !m_hDevice) {
            return;
        }
    }

    HidReport first{};
    if (!AwaitInfoReply(first)) {
        return;
    }
    const CapabilityFlags flags = ParseCapabilityFlags(first);
    if (flags.statusPolling) {
        m_bPollEnabled = true;
    }
    if (flags.addressChange) {
        m_bAddrChangeSupported = true;
    }
    SetDeviceText(m_pInfoLine1, ExtractInfoText(first));

    HidReport second{};
    if (!AwaitInfoReply(second)) {
        return;
    }
    SetDeviceText(m_pInfoLine2, ExtractInfoText(second));
}

bool CLunaferDlg::AwaitInfoReply(HidReport& buffer) {
    return m_hDevice && AwaitReply(*m_hDevice, m_inReport, buffer, CMD_GET_INFO, INFO_READ_TIMEOUT_MS);
}

// ---- Pairing status poll ----

void CLunaferDlg::OnTimer(std::uintptr_t timerId) {
    if (timerId != POLL_TIMER_ID || !m_hDevice || !m_bPollEnabled || m_infoQueryLink == m_linkGeneration) {
        return;
    }
    WriteOutputReport(*m_hDevice, BuildPairingStatusRequest());
    UpdatePairingStatus();
}

void CLunaferDlg::UpdatePairingStatus() {
    HidReport destination{};
    const int count = ReadInputReport(destination, STATUS_READ_TIMEOUT_MS);
    const std::optional<PairingStatus> status = ParsePairingStatus(destination, count);
    if (!status) {
        return;
    }
    const ShownStatus shown = StatusShown(*status, m_nDongleState, m_nKeyboardState);
    SetText(m_pDonglePar1, shown.dongle.par1);
    SetText(m_pDonglePar2, shown.dongle.par2);

    // Each class is stored before its text is set: the repaint that follows reads it.
    m_nDongleState = shown.dongle.colourClass;
    SetText(m_pDongleState, shown.dongle.state);

    SetText(m_pKeyboardPar1, shown.keyboard.par1);
    SetText(m_pKeyboardPar2, shown.keyboard.par2);

    m_nKeyboardState = shown.keyboard.colourClass;
    SetText(m_pKeyboardState, shown.keyboard.state);
}

// ---- Pairing commands ----

void CLunaferDlg::OnBnClickedEnterPairing() {
    if (!m_hDevice) {
        m_host.ShowMessageBox(texts::DEVICE_NOT_CONNECTED, texts::CAPTION_TIP, MessageIcon::Warning);
        return;
    }
    WriteOutputReport(*m_hDevice, BuildEnterPairingRequest());
}

void CLunaferDlg::OnBnClickedChangePairAddr() {
    if (!m_hDevice) {
        m_host.ShowMessageBox(texts::DEVICE_NOT_CONNECTED, texts::CAPTION_TIP, MessageIcon::Warning);
        return;
    }
    if (!m_bAddrChangeSupported) {
        m_host.ShowMessageBox(texts::OLDER_VERSIONS_NOT_SUPPORTED, texts::CAPTION_TIP, MessageIcon::Warning);
        return;
    }
    WriteOutputReport(*m_hDevice, BuildChangePairAddrRequest());
}

}  // namespace lunafer
